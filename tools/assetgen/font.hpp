// Our 8x8 font: the glyphs of character codes 32 to 95 and text drawn with them.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "canvas.hpp"
#include "formats.hpp"

namespace ag {

inline constexpr int kGlyphs = 64;  // codes 32 to 95
using Glyph = std::array<std::uint8_t, 8>;  // row 0 on top, bit 7 the leftmost pixel

const std::array<Glyph, kGlyphs>& font_glyphs();
Bytes font_file();

// Draws as the game's plain text does: only the glyphs' own pixels, cells 8 pixels apart.
// `scale` enlarges every pixel to a square for headings drawn into our pictures.
void draw_text(Canvas& c, int x, int y, std::string_view s, std::uint8_t colour, int scale = 1);
// The same with a one-pixel shadow down and right, for text over busy pictures.
void draw_text_shadow(Canvas& c, int x, int y, std::string_view s, std::uint8_t colour, std::uint8_t shadow,
                      int scale = 1);
inline int text_width(std::string_view s, int scale = 1) { return static_cast<int>(s.size()) * 8 * scale; }

}  // namespace ag
