/*
 * Drawing and copying on a grid of palette indices. Writes are clipped either by rect(), which
 * trims its corners before it loops, or by set(), which tests each pixel; the other shapes are
 * built on these two.
 */
#include "canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ag {

// A rectangle wholly outside ends up with its first corner past its last, so the loops do not run;
// corners given in reverse order draw nothing either.
void Canvas::rect(int x1, int y1, int x2, int y2, std::uint8_t c) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, w_ - 1);
    y2 = std::min(y2, h_ - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) px_[idx(x, y)] = c;
}

void Canvas::frame(int x1, int y1, int x2, int y2, std::uint8_t c) {
    hline(x1, x2, y1, c);
    hline(x1, x2, y2, c);
    vline(x1, y1, y2, c);
    vline(x2, y1, y2, c);
}

void Canvas::bevel(int x1, int y1, int x2, int y2, std::uint8_t light, std::uint8_t dark) {
    hline(x1, x2, y1, light);
    vline(x1, y1, y2, light);
    // Starting one pixel in leaves the bottom-left corner light; the right edge below does the
    // same for the top-right.
    hline(x1 + 1, x2, y2, dark);
    vline(x2, y1 + 1, y2, dark);
}

// Bresenham's line for all directions, both ends included: (0,0) to (3,1) sets (0,0), (1,0), (2,1)
// and (3,1).
void Canvas::line(int x1, int y1, int x2, int y2, std::uint8_t c) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x1, y1, c);
        if (x1 == x2 && y1 == y2) break;
        // Taken before either step, so both tests see the same error and x and y can move together
        // on a diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void Canvas::disc(double cx, double cy, double r, std::uint8_t c) {
    const int x1 = static_cast<int>(std::floor(cx - r)), x2 = static_cast<int>(std::ceil(cx + r));
    const int y1 = static_cast<int>(std::floor(cy - r)), y2 = static_cast<int>(std::ceil(cy + r));
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            // Measured from pixel centres: radius 1 about (5,5) fills the four pixels 4 to 5 each
            // way.
            const double ddx = x + 0.5 - cx, ddy = y + 0.5 - cy;
            if (ddx * ddx + ddy * ddy <= r * r) set(x, y, c);
        }
}

void Canvas::blit(const Canvas& src, int x, int y, bool transparent) {
    for (int sy = 0; sy < src.h(); ++sy)
        for (int sx = 0; sx < src.w(); ++sx) {
            const std::uint8_t c = src.get(sx, sy);
            if (transparent && c == 0) continue;
            set(x + sx, y + sy, c);
        }
}

Canvas Canvas::crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) out.set(xx, yy, get(x + xx, y + yy));
    return out;
}

void Canvas::copy_rect(int x1, int y1, int x2, int y2, int x, int y) {
    // The copy is finished before anything is written, so an overlapping target cannot spoil its
    // source. The + 1 is for inclusive corners.
    const Canvas part = crop(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    blit(part, x, y);
}

}  // namespace ag
