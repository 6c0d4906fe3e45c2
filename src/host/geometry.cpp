#include "host/geometry.hpp"

#include <algorithm>

#include "pc/pc.hpp"

namespace host {
namespace {

// The largest rectangle of aw:ah that fits, centred; sides rounded to the nearest pixel.
Rect fitted(long long w, long long h, long long aw, long long ah) {
    long long dw, dh;
    if (w * ah >= h * aw) {  // wider: full height, bars left and right
        dh = h;
        dw = std::min(w, (h * aw * 2 + ah) / (ah * 2));
    } else {  // taller: full width, bars above and below
        dw = w;
        dh = std::min(h, (w * ah * 2 + aw) / (aw * 2));
    }
    dw = std::max(dw, 1LL);
    dh = std::max(dh, 1LL);
    return Rect{static_cast<int>((w - dw) / 2), static_cast<int>((h - dh) / 2), static_cast<int>(dw), static_cast<int>(dh)};
}

Rect centred(int w, int h, int dw, int dh) { return Rect{(w - dw) / 2, (h - dh) / 2, dw, dh}; }

}  // namespace

Placement place_picture(int drawable_w, int drawable_h) { return place_picture(drawable_w, drawable_h, ViewOptions{}); }

Placement place_picture(int drawable_w, int drawable_h, const ViewOptions& view) {
    Placement p;
    if (drawable_w <= 0 || drawable_h <= 0) return p;  // a minimised window: nothing to draw into
    if (view.scale == ScaleMode::Integer) {
        if (!view.aspect) {
            const int k = std::min(drawable_w / pc::kScreenW, drawable_h / pc::kScreenH);
            if (k >= 1) {
                p.factor = p.factor_y = k;
                p.dest = centred(drawable_w, drawable_h, pc::kScreenW * k, pc::kScreenH * k);
                return p;
            }
        } else {
            // The tallest whole multiple that fits, with the columns' multiple nearest to 5/6 of it.
            for (int ky = drawable_h / pc::kScreenH; ky >= 1; --ky) {
                const int kx = std::max(1, (ky * 5 + 3) / 6);
                if (pc::kScreenW * kx > drawable_w) continue;
                p.factor = kx;
                p.factor_y = ky;
                p.dest = centred(drawable_w, drawable_h, pc::kScreenW * kx, pc::kScreenH * ky);
                return p;
            }
        }
    }
    p.dest = view.aspect ? fitted(drawable_w, drawable_h, 4, 3) : fitted(drawable_w, drawable_h, 16, 10);
    p.factor = std::max(1, std::min(p.dest.w / pc::kScreenW, p.dest.h / pc::kScreenH));
    p.factor_y = p.factor;
    return p;
}

}  // namespace host
