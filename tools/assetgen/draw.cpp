/*
 * Paints metal and instrument parts into a Canvas as palette entries. Flat parts take fixed tones;
 * round ones pass a direction and a distance across the bar to tube_light() and turn the result
 * into a tone. Corner coordinates are inclusive. Later strokes overwrite earlier ones, so the
 * order of calls decides which colour shared pixels keep.
 */
#include "draw.hpp"

#include <cmath>

namespace ag {

void plate(Canvas& c, int x1, int y1, int x2, int y2, Metal m, int face, bool raised, std::uint8_t outline) {
    c.rect(x1, y1, x2, y2, metal(m, face));
    // Swapping the two edge tones makes the same plate look pressed in instead of raised.
    const std::uint8_t hi = metal(m, face + 4), lo = metal(m, face - 4);
    c.bevel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, raised ? hi : lo, raised ? lo : hi);
    c.frame(x1, y1, x2, y2, outline);
}

void display(Canvas& c, int x1, int y1, int x2, int y2, std::uint8_t face) {
    c.rect(x1, y1, x2, y2, face);
    c.hline(x1, x2, y1, pal::panel(0));
    c.vline(x1, y1, y2, pal::panel(0));
    // Starting one pixel in leaves the lower left corner to the dark rim.
    c.hline(x1 + 1, x2, y2, pal::steel(9));
    c.vline(x2, y1 + 1, y2, pal::steel(8));
}

void rivet(Canvas& c, int x, int y, Metal m) {
    c.set(x, y, metal(m, 15));
    c.set(x + 1, y, metal(m, 10));
    c.set(x, y + 1, metal(m, 9));
    c.set(x + 1, y + 1, metal(m, 3));
}

void pillar(Canvas& c, int x1, int y1, int x2, int y2, Metal m) {
    const double w = x2 - x1 + 1;
    for (int x = x1; x <= x2; ++x) {
        // Pixel centres scaled to -1..1: four columns give -0.75, -0.25, 0.25 and 0.75.
        const double s = ((x - x1 + 0.5) / w) * 2.0 - 1.0;
        int v = tone(tube_light(s < 0 ? -1 : 1, 0, std::abs(s)));
        if (x == x1 || x == x2) v = 1;
        c.rect(x, y1, x, y2, metal(m, v));
    }
}

void beam(Canvas& c, int x1, int y1, int x2, int y2, Metal m) {
    const double h = y2 - y1 + 1;
    for (int y = y1; y <= y2; ++y) {
        const double s = ((y - y1 + 0.5) / h) * 2.0 - 1.0;
        int v = tone(tube_light(0, s < 0 ? -1 : 1, std::abs(s)));
        if (y == y1 || y == y2) v = 1;
        c.rect(x1, y, x2, y, metal(m, v));
    }
}

void gauge(Canvas& c, int cx, int cy, int r, double angle) {
    for (int y = cy - r - 1; y <= cy + r + 1; ++y)
        for (int x = cx - r - 1; x <= cx + r + 1; ++x) {
            // The centre is the corner where four pixels meet, so d is at least 0.7 and can divide
            // dx and dy.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
            if (d > r + 0.5) continue;
            // With r = 20 the outline lies beyond 19.3, brass beyond 17, and the face inside that.
            if (d > r - 0.7) c.set(x, y, pal::panel(0));
            else if (d > r - 3.0) c.set(x, y, pal::brass(tone(tube_light(dx / d, dy / d, (d - (r - 3.0)) / 3.0 * 0.9 + 0.1))));
            else c.set(x, y, (dx + dy) < -r * 0.6 ? pal::grey(18) : pal::grey(16));
        }
    // scale marks from 225 degrees round to -45, the red end last
    for (int i = 0; i <= 8; ++i) {
        const double a = (225.0 - i * 33.75) * 3.14159265 / 180.0;
        const double r1 = r - 4.0, r2 = r - (i % 2 ? 5.5 : 7.0);
        // Screen y grows downward, hence the minus before the sine.
        c.line(static_cast<int>(std::lround(cx + r1 * std::cos(a) - 0.5)), static_cast<int>(std::lround(cy - r1 * std::sin(a) - 0.5)),
               static_cast<int>(std::lround(cx + r2 * std::cos(a) - 0.5)), static_cast<int>(std::lround(cy - r2 * std::sin(a) - 0.5)),
               i >= 7 ? pal::red(9) : pal::panel(2));
    }
    const double nl = r - 5.0;
    c.line(cx, cy, static_cast<int>(std::lround(cx + nl * std::cos(angle))), static_cast<int>(std::lround(cy - nl * std::sin(angle))),
           pal::red(10));
    // The hub goes on last to cover the needle's root.
    c.set(cx, cy, pal::panel(0));
    c.set(cx - 1, cy, pal::panel(0));
    c.set(cx, cy - 1, pal::panel(0));
    c.set(cx - 1, cy - 1, pal::panel(0));
}

}  // namespace ag
