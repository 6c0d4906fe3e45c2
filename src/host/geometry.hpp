// Where the 320 x 200 picture goes in a window: mode 13h pixels are taller than wide, so the
// picture fills a 4:3 rectangle, centred, black around it. It gets there "sharp bilinear": first
// blown up by a whole factor with hard pixel edges, then smoothed down or up to the rectangle, so
// the pixels stay crisp without the uneven rows of a plain nearest-neighbour stretch.
#pragma once

namespace host {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Placement {
    int factor = 1;  // the whole-number blow-up of 320 x 200, at least 1
    Rect dest;       // the 4:3 rectangle in drawable pixels; empty for an empty drawable
};

// drawable_w x drawable_h: the window's size in real pixels (the drawable size on high-DPI
// screens, not the window's size in points).
Placement place_picture(int drawable_w, int drawable_h);

}  // namespace host
