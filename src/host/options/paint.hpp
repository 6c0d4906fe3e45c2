// The host's own drawing over the picture: a true-colour buffer (0xAARRGGBB words, one row every
// pitch bytes) that is already the picture's rectangle, so whatever is drawn here lands inside the
// picture and never in the machine's video memory or palette. Every operation clips to the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host::options {

struct Canvas {
    void* pixels = nullptr;
    int w = 0, h = 0;
    std::size_t pitch = 0;  // bytes from one row to the next

    std::uint32_t* row(int y) const {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch);
    }
    void fill(int x, int y, int rw, int rh, std::uint32_t colour) const;
    // Every channel of the rectangle scaled by keep/256: a shade laid over the picture.
    void shade(int x, int y, int rw, int rh, int keep) const;
    void frame(int x, int y, int rw, int rh, int thickness, std::uint32_t colour) const;
};

// The font: glyphs 5 pixels wide and 7 high (capitals; tails reach two rows lower) for the
// printable ASCII characters, in cells of 6 x 10, each pixel drawn as a square of `scale`.
inline constexpr int kGlyphW = 5, kGlyphH = 9, kCapH = 7, kCellW = 6, kCellH = 10;

// Draws text with its top left at x, y; characters the font lacks are drawn as '?'.
void draw_text(const Canvas& c, int x, int y, int scale, std::string_view text, std::uint32_t colour);
inline int text_width(std::string_view text, int scale) { return static_cast<int>(text.size()) * kCellW * scale; }
// Whether a glyph's pixel is set (0 <= gx < 5, 0 <= gy < 9).
bool glyph_pixel(char ch, int gx, int gy);

}  // namespace host::options
