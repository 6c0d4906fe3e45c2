// How big the window opens and where: the picture at a whole multiple of 320 x 240 (its 4:3
// shape), as large as sits comfortably on the desktop, and a remembered place only while it
// is still on a screen.
#pragma once

#include <optional>
#include <vector>

#include "host/geometry.hpp"

namespace host {

inline constexpr int kMinWindowW = 320;
inline constexpr int kMinWindowH = 240;
// The largest window side a file or the command line may ask for, in pixels: beyond any screen
// made (an 8K one is 7680 wide); a window is further kept within the desktop it opens on.
inline constexpr int kLargestWindow = 8192;
// Of the desktop's usable area (what panels and docks leave), the share a first window may take.
inline constexpr int kFirstWindowPercent = 85;

// Sizes are in the window system's pixels (on a high-DPI screen its "points", each several real
// pixels).
// The first-run window size for a desktop whose usable area is usable_w x usable_h pixels and
// whose drawable has pixels_per_point real pixels per window pixel (1 on most screens, 2 on a doubled high-DPI one, 1.25 or 1.5 on scaled ones). The
// picture gets the largest whole multiple of 320 x 240 real pixels that fits in 85 % of the
// area, never less than 320 x 240 points.
Size first_window_size(int usable_w, int usable_h, double pixels_per_point = 1.0);

// A remembered size made sane: never below the minimum, nothing from a damaged file (a side
// beyond kLargestWindow).
Size sane_window_size(Size remembered);

// A size asked for (remembered, or on the command line) kept within the desktop's usable area of
// usable_w x usable_h pixels: one that fits stays as it is; a larger one (a bigger monitor last
// time) becomes the largest 4:3 size that fits, never below the minimum. An area not known (0)
// leaves it as it is, as does a size not asked for (0 x 0).
Size fit_to_desktop(Size wanted, int usable_w, int usable_h);

// True when a window at (x, y) of this size shows at least its middle on one of the screens,
// so a place remembered from a monitor since unplugged is not used.
bool on_some_screen(int x, int y, Size size, const std::vector<Rect>& screens);

// Real pixels per point from the drawable's and the window's widths and heights (the smaller of
// the two ratios, 1 when the window reports nothing).
double pixels_per_point(Size window, Size drawable);

}  // namespace host
