// Plates, rivets and gauges: the hardware our screens are built from.
#pragma once
#include <cstdint>

#include "canvas.hpp"
#include "shade.hpp"

namespace ag {

// A metal plate with a one-pixel outline, a bevel (raised or sunk) and a flat face of tone `face`.
void plate(Canvas& c, int x1, int y1, int x2, int y2, Metal m, int face, bool raised = true,
           std::uint8_t outline = pal::panel(0));
// A sunk display window: dark face, shaded rim.
void display(Canvas& c, int x1, int y1, int x2, int y2, std::uint8_t face = pal::panel(2));
void rivet(Canvas& c, int x, int y, Metal m);
// A vertical pillar or horizontal beam shaded as a round bar across its width.
void pillar(Canvas& c, int x1, int y1, int x2, int y2, Metal m);
void beam(Canvas& c, int x1, int y1, int x2, int y2, Metal m);
// A round dial with a needle pointing at `angle` (radians, 0 = right, counter-clockwise).
void gauge(Canvas& c, int cx, int cy, int r, double angle);

}  // namespace ag
