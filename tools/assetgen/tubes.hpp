// Runs of round pipe: the drawing behind the big pipe lettering and the pipes of our screens.
// A run is a polyline in pixels; joints between runs and bends are rounded, free ends get collars.
#pragma once
#include <vector>

#include "canvas.hpp"
#include "shade.hpp"

namespace ag {

struct TubeStyle {
    double unit = 7.0;         // lettering only: pixels per unit of the letter grid (6 units high)
    double radius = 5.0;       // tube radius in pixels
    double window = 0.0;       // radius of the water window along the middle, 0 for none
    Metal metal = Metal::kSteel;
    bool flanges = true;       // collars on the free ends of the tubes
    std::uint8_t outline = 0;  // colour of the outline (use a non-zero one in laid-over pictures)
    double shadow = 0.0;       // offset of a drop shadow in pixels, 0 for none
    std::uint8_t shadow_colour = 0;
    double gap = 1.2;          // lettering only: units between letters
};

struct Pt {
    double x, y;
};
using Run = std::vector<Pt>;

// Draws the runs as one piece of pipework: where runs meet they merge.
void draw_runs(Canvas& c, const std::vector<Run>& runs, const TubeStyle& st);

}  // namespace ag
