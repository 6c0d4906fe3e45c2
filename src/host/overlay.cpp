#include "host/overlay.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/options/paint.hpp"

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

// Splits text at spaces into lines of at most cols characters; a word longer than a line is cut.
std::vector<std::string_view> wrap(std::string_view text, std::size_t cols) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        if (text.empty()) break;
        std::size_t take = text.size();
        if (take > cols) {
            const std::size_t space = text.rfind(' ', cols);
            take = space != std::string_view::npos && space > 0 ? space : cols;
        }
        std::string_view line = text.substr(0, take);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(take);
    }
    return lines;
}

}  // namespace

void draw_notice(void* pixels, int w, int h, std::size_t pitch_bytes, std::string_view text) {
    using namespace options;
    if (w <= 0 || h <= 0 || text.empty()) return;
    const Canvas c{pixels, w, h, pitch_bytes};
    // Letters as big as the options screen's at this size (a cell of 6 x 10 on each 320 pixels
    // across), a little smaller on a picture too low for them.
    const int scale = std::max(1, std::min(w / 320, h / 200));
    const int pad = 3 * scale;
    const std::size_t cols = static_cast<std::size_t>(std::max(1, (w - 4 * pad) / (kCellW * scale)));
    const std::vector<std::string_view> lines = wrap(text, cols);
    if (lines.empty()) return;
    std::size_t widest = 0;
    for (const std::string_view l : lines) widest = std::max(widest, l.size());
    const int line_h = kCellH * scale;
    const int box_w = static_cast<int>(widest) * kCellW * scale + 2 * pad;
    const int box_h = static_cast<int>(lines.size()) * line_h + 2 * pad;
    const int box_x = (w - box_w) / 2;
    const int box_y = std::max(0, h - box_h - h / 16);
    c.fill(box_x, box_y, box_w, box_h, 0xFF101820u);  // opaque: the picture's own letters behind would blur it
    c.frame(box_x, box_y, box_w, box_h, std::max(1, scale / 2), 0xFFB0B0B8u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lw = static_cast<int>(lines[i].size()) * kCellW * scale;
        draw_text(c, (w - lw) / 2 + scale / 2, box_y + pad + static_cast<int>(i) * line_h + scale, scale, lines[i], 0xFFFFFFFFu);
    }
}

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
