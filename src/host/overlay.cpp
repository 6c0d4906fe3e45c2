#include "host/overlay.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace host {
namespace {

constexpr int kGlyphW = 5, kGlyphH = 7;
using Glyph = std::array<std::uint8_t, kGlyphH>;  // one row a byte, the leftmost pixel in bit 4

constexpr Glyph kP{0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000};
constexpr Glyph kA{0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001};
constexpr Glyph kU{0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110};
constexpr Glyph kS{0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110};
constexpr Glyph kE{0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111};
constexpr Glyph kD{0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110};
constexpr std::array<const Glyph*, 6> kPaused{&kP, &kA, &kU, &kS, &kE, &kD};

std::uint32_t* row_at(void* pixels, std::size_t pitch_bytes, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch_bytes);
}

}  // namespace

void draw_paused(void* pixels, int w, int h, std::size_t pitch_bytes) {
    if (w <= 0 || h <= 0) return;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = row_at(pixels, pitch_bytes, y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];  // 3/8 of every channel
            row[x] = (p & 0xFF000000u) | (((p >> 2) & 0x3F3F3Fu) + ((p >> 3) & 0x1F1F1Fu));
        }
    }
    // Letters about two fifths of the picture wide, never taller than a quarter of it, on a band
    // darker still so that they stand clear of whatever the picture shows behind them.
    const int cols = static_cast<int>(kPaused.size()) * (kGlyphW + 1) - 1;
    const int cell = std::max(1, std::min(w * 2 / (5 * cols), h / (4 * kGlyphH)));
    const int x0 = (w - cols * cell) / 2, y0 = (h - kGlyphH * cell) / 2;
    for (int y = std::max(y0 - 2 * cell, 0); y < std::min(y0 + (kGlyphH + 2) * cell, h); ++y) {
        std::uint32_t* row = row_at(pixels, pitch_bytes, y);
        for (int x = std::max(x0 - 3 * cell, 0); x < std::min(x0 + (cols + 3) * cell, w); ++x)
            row[x] = (row[x] & 0xFF000000u) | ((row[x] >> 2) & 0x3F3F3Fu);
    }
    for (std::size_t i = 0; i < kPaused.size(); ++i) {
        for (int gy = 0; gy < kGlyphH; ++gy) {
            for (int gx = 0; gx < kGlyphW; ++gx) {
                if (((*kPaused[i])[static_cast<std::size_t>(gy)] >> (kGlyphW - 1 - gx) & 1) == 0) continue;
                const int px = x0 + (static_cast<int>(i) * (kGlyphW + 1) + gx) * cell, py = y0 + gy * cell;
                // A small window may be narrower than the word: what falls outside is not drawn.
                const int xa = std::max(px, 0), xb = std::min(px + cell, w);
                for (int y = std::max(py, 0); y < std::min(py + cell, h); ++y)
                    if (xa < xb) std::fill(row_at(pixels, pitch_bytes, y) + xa, row_at(pixels, pitch_bytes, y) + xb, 0xFFFFFFFFu);
            }
        }
    }
}

}  // namespace host
