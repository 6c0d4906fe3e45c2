// Text in the 8x8 font: laid over the picture, or drawn over a background saved once, so that a
// counter repaints its own cells whole and leaves no trace of the old digits.
#include "gfx/text.hpp"

#include <cstdint>
#include <cstring>

#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"

namespace pw {

namespace {

constexpr sint kCell = 8;
constexpr int kFirstCode = 32, kLastCode = 95;

// A code the font has no glyph for is drawn as a space.
const uchar* glyph_of(char c) {
    const int code = static_cast<uchar>(c);
    return font[(code >= kFirstCode && code <= kLastCode) ? code - kFirstCode : 0];
}

void render(char c, sint op, uchar (&rec)[kCellBytes]) {
    std::memset(rec, 0, sizeof rec);
    set_record_size(rec, kCell, kCell);
    const uchar* g = glyph_of(c);
    const auto color = static_cast<uchar>(op & 0xFF);
    for (int r = 0; r < kCell; ++r)
        for (int col = 0; col < kCell; ++col)
            if ((g[r] >> (7 - col)) & 1) rec[4 + r * kCell + col] = color;
}

// The left edge of cell k, or false once the string has run past where any screen could be.
bool cell_x(sint x, std::size_t k, sint& cx) {
    const std::int64_t at = std::int64_t{x} + static_cast<std::int64_t>(k) * kCell;
    if (at > INT16_MAX) return false;
    cx = static_cast<sint>(at);
    return true;
}

}  // namespace

void _outtextxy(sint x, sint y, const char* buf, sint op) {
    if (buf == nullptr) return;
    uchar rec[kCellBytes];
    sint cx = 0;
    for (std::size_t k = 0; buf[k] != '\0' && cell_x(x, k, cx); ++k) {
        render(buf[k], op, rec);
        _putimage(cx, y, rec, kOpTransparent);
    }
}

void _savetextxy(sint x, sint y, const char* buf, sint op, uchar* back, std::size_t cells) {
    if (buf == nullptr || back == nullptr || cells == 0) return;
    const bool saved = back[0] != 0;  // decided once, for the whole string
    uchar rec[kCellBytes];
    uchar work[kCellBytes];
    sint cx = 0;
    // Characters beyond the cells the buffer holds have no background to stand on: they are
    // neither saved nor drawn.
    for (std::size_t k = 0; k < cells && buf[k] != '\0' && cell_x(x, k, cx); ++k) {
        uchar* cell = back + k * kCellBytes;
        if (!saved) {
            _getimage(cx, y, static_cast<sint>(cx + kCell - 1), static_cast<sint>(y + kCell - 1), cell, kCellBytes);
            continue;
        }
        render(buf[k], op, rec);
        std::memcpy(work, cell, sizeof work);
        _memimage(work, rec, static_cast<sint>(kCellBytes), kOpTransparent);
        _putimage(cx, y, work, kOpCopy);
    }
}

}  // namespace pw
