// Where a shape meets video memory. The screen is a run of 65,536 bytes, 320 to a row; a shape
// is a stack of rows `w` bytes long, `pitch` bytes apart, and only the parts of its rows that lie
// inside video memory are ever touched.
#pragma once
#include <algorithm>
#include <cstdint>

#include "pc/pc.hpp"

namespace pw::gfx {

inline constexpr std::int64_t kVram = static_cast<std::int64_t>(pc::kVideoBytes);
inline constexpr std::int64_t kPitch = pc::kScreenW;

inline std::int64_t offset_of(std::int64_t x, std::int64_t y) { return y * kPitch + x; }

inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return -floor_div(-a, b); }

// The rows [lo, hi] of a shape at `off`, `w` wide and `h` high, that reach into video memory at
// all; lo > hi when none does. Keeps the work of a wild shape down to the rows that matter.
struct RowSpan {
    std::int64_t lo, hi;
};
inline RowSpan rows_in_vram(std::int64_t off, std::int64_t w, std::int64_t h) {
    if (w < 1 || h < 1) return {0, -1};
    const std::int64_t lo = std::max<std::int64_t>(0, ceil_div(1 - w - off, kPitch));
    const std::int64_t hi = std::min<std::int64_t>(h - 1, floor_div(kVram - 1 - off, kPitch));
    return {lo, hi};
}

// The part [first, last) of one row of `w` bytes starting at `row_off` that lies in video memory.
struct ByteSpan {
    std::int64_t first, last;
};
inline ByteSpan bytes_in_vram(std::int64_t row_off, std::int64_t w) {
    return {std::max<std::int64_t>(0, -row_off), std::min<std::int64_t>(w, kVram - row_off)};
}

// True when the rectangle lies on the shown 320 by 200 screen with its corners in order: what
// every caller of the game keeps to. Debug builds stop at any other shape (see offscreen()).
inline bool on_screen(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    return w >= 1 && h >= 1 && x >= 0 && y >= 0 && x + w <= pc::kScreenW && y + h <= pc::kScreenH;
}

// A shape off the screen is its caller's fault. Release builds clip it at video memory; debug
// builds stop on it unless a test of the clipping has switched the check off.
void offscreen(bool fits, const char* what);

}  // namespace pw::gfx
