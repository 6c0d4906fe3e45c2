// Large lettering built from pipes: each letter is a few runs of tube, with flanged free ends
// and, if wanted, water showing through a window along the middle.
#pragma once
#include <string_view>

#include "canvas.hpp"
#include "tubes.hpp"

namespace ag {

// Width in pixels of `s` drawn in `st`.
int tube_text_width(std::string_view s, const TubeStyle& st);
int tube_text_height(const TubeStyle& st);
// Draws `s` with its top-left corner at (x, y).
void draw_tube_text(Canvas& c, int x, int y, std::string_view s, const TubeStyle& st);
// Centred horizontally on `cx`.
void draw_tube_text_centred(Canvas& c, int cx, int y, std::string_view s, const TubeStyle& st);

}  // namespace ag
