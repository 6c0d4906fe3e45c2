#include "host/geometry.hpp"

#include <algorithm>

#include "pc/pc.hpp"

namespace host {

Placement place_picture(int drawable_w, int drawable_h) {
    Placement p;
    if (drawable_w <= 0 || drawable_h <= 0) return p;  // a minimised window: nothing to draw into
    const long long w = drawable_w;
    const long long h = drawable_h;
    long long dw, dh;
    if (w * 3 >= h * 4) {  // wider than 4:3: full height, bars left and right
        dh = h;
        dw = std::min(w, (h * 8 + 3) / 6);  // 4h/3 rounded to the nearest pixel
    } else {               // taller: full width, bars above and below
        dw = w;
        dh = std::min(h, (w * 6 + 4) / 8);  // 3w/4 rounded to the nearest pixel
    }
    dw = std::max(dw, 1LL);
    dh = std::max(dh, 1LL);
    p.dest = Rect{static_cast<int>((w - dw) / 2), static_cast<int>((h - dh) / 2), static_cast<int>(dw),
                  static_cast<int>(dh)};
    p.factor = static_cast<int>(std::max(1LL, std::min(dw / pc::kScreenW, dh / pc::kScreenH)));
    return p;
}

}  // namespace host
