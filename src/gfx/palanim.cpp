// The shimmer of the water and of the well's background, run from the timer tick.
#include "gfx/palanim.hpp"

#include <cstring>

#include "gfx/palette.hpp"

namespace pw {

namespace {

constexpr int kWaterFirst = 2, kWaterLast = 7, kWater = kWaterLast - kWaterFirst + 1;
constexpr int kRampFirst = 8, kRampLast = 27, kRamp = kRampLast - kRampFirst + 1;

// Down from 45 and back up to 44, so that the last shade joins the first without a seam.
constexpr schar kRampLevels[kRamp] = {45, 44, 43, 42, 41, 40, 39, 38, 37, 36,
                                      35, 36, 37, 38, 39, 40, 41, 42, 43, 44};

_palette wtp[kWater];
sint stchk = 0;
_palette backp[kRamp];

template <int N>
void rotate_to_front(_palette (&p)[N]) {
    const _palette first = p[0];
    for (int i = 0; i + 1 < N; ++i) p[i] = p[i + 1];
    p[N - 1] = first;
}

schar& channel(_palette& p, int c) {
    if (c == 0) return p.R;
    if (c == 1) return p.G;
    return p.B;
}

}  // namespace

void wtpal() {
    if (stchk == 0) {
        // The water colours are taken once, from what the palette file gave them.
        _getpalettes(kWaterFirst, kWaterLast, wtp);
        stchk = 1;
    }
    rotate_to_front(wtp);
    _setpalettes(kWaterFirst, kWaterLast, wtp);
}

void backpal(sint color, sint op) {
    if (op == 0) {
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < kRamp; ++i) {
                const schar level = c == color ? kRampLevels[i] : 0;
                channel(backp[i], c) = level;
                channel(stdpal[kRampFirst + i], c) = level;  // so a fade in arrives at the new ramp
            }
        }
    } else if (op == 1) {
        rotate_to_front(backp);
    }
    _setpalettes(kRampFirst, kRampLast, backp);
}

void reset_palanim() {
    std::memset(wtp, 0, sizeof wtp);
    std::memset(backp, 0, sizeof backp);
    stchk = 0;
}

}  // namespace pw
