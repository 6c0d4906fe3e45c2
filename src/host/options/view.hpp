// The options screen drawn over the picture: the picture shaded, a panel in the middle holding the
// page in the host's own letters, blown up by the largest whole factor that fits the picture, so
// it reads alike in a small window and full screen. The same layout answers where a tap landed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/options/menu.hpp"
#include "host/options/paint.hpp"

namespace host::options {

// The panel in character cells: a strip of tabs, the page's lines, a message of up to two lines
// and a hint.
inline constexpr int kPanelCols = 46, kPanelRows = 16, kPanelPad = 4;
inline constexpr int kFirstItemRow = 3, kMessageRow = 13, kMessageRows = 2, kHintRow = 15;

struct PanelLayout {
    int scale = 1;
    int x = 0, y = 0, w = 0, h = 0;  // the panel's rectangle
    // The top left of character cell (col, row).
    int cell_x(int col) const { return x + (kPanelPad + col * kCellW) * scale; }
    int cell_y(int row) const { return y + (kPanelPad + row * kCellH) * scale; }
};
PanelLayout panel_layout(int w, int h);

// A message in lines of at most `width` letters, broken between words (a word longer than a
// line, which no message has, alone is broken).
std::vector<std::string> wrap_words(std::string_view text, int width);

// Draws the open screen over a picture of w x h in c (nothing when it is closed).
void draw_menu(const Menu& m, const Canvas& c);
// What is under the point x, y of the picture.
Hit hit_menu(const Menu& m, int w, int h, int x, int y);

}  // namespace host::options
