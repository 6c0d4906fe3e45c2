// Where the 320 x 200 picture goes in a window: mode 13h pixels are taller than wide, so the
// picture fills a 4:3 rectangle, centred, black around it. It gets there "sharp bilinear": first
// blown up by a whole factor with hard pixel edges, then smoothed down or up to the rectangle, so
// the pixels stay crisp without the uneven rows of a plain nearest-neighbour stretch.
#pragma once

namespace host {

// How the picture fills the window: sharp (a whole blow-up, then smoothed to the rectangle),
// nearest (hard pixels all the way) or integer (whole multiples only, black around).
enum class ScaleMode { Sharp, Nearest, Integer };

struct ViewOptions {
    ScaleMode scale = ScaleMode::Sharp;
    bool aspect = true;  // 4:3 as the monitor showed it; false: square pixels (320 x 200 as 16:10)
    friend bool operator==(const ViewOptions&, const ViewOptions&) = default;
};

// A window's size, in the window system's units (points).
struct Size {
    int w = 0, h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Placement {
    int factor = 1;    // the whole-number blow-up of 320 x 200 across, at least 1
    int factor_y = 1;  // and down: differs from factor only for whole multiples kept near 4:3
    Rect dest;         // the picture's rectangle in drawable pixels; empty for an empty drawable
};

// drawable_w x drawable_h: the window's size in real pixels (the drawable size on high-DPI
// screens, not the window's size in points).
Placement place_picture(int drawable_w, int drawable_h);
// The same for any way of filling the window. Integer with aspect keeps the rows taller than the
// columns as near 6:5 as whole multiples allow (5 x 6 fills 1600 x 1200 exactly); a window too
// small for one whole copy falls back to the picture fitted into it.
Placement place_picture(int drawable_w, int drawable_h, const ViewOptions& view);

}  // namespace host
