// The play screen: the framed well, the counters' strip, the preview box and the drum tank.
#include <cmath>

#include "draw.hpp"
#include "font.hpp"
#include "layout.hpp"
#include "screens.hpp"
#include "tubes.hpp"

namespace ag {
namespace {

using namespace layout;

void counters_strip(Canvas& c) {
    c.rect(0, 0, kScreenW - 1, 13, pal::panel(6));
    c.hline(0, kScreenW - 1, 0, pal::panel(10));
    c.hline(0, kScreenW - 1, 13, pal::panel(2));
    beam(c, 0, 14, kScreenW - 1, 17, Metal::kSteel);
    // sunk windows for the digits the game writes at (90, 2) and (228, 2)
    display(c, kHiDigitsX - 2, 1, kHiDigitsX + 57, 10, pal::panel(1));
    display(c, kScoreDigitsX - 2, 1, kScoreDigitsX + 57, 10, pal::panel(1));
    for (int x : {3, 160, 314}) rivet(c, x, 5, Metal::kSteel);
}

void well_and_frame(Canvas& c) {
    c.rect(kWellX1, kWellY1, kWellX2, kWellY2, pal::kWell);
    pillar(c, kWellX1 - 4, kWellY1, kWellX1 - 1, kWellY2, Metal::kSteel);
    pillar(c, kWellX2 + 1, 40, kWellX2 + 4, kWellY2, Metal::kSteel);
    // the preview box cut into the right pillar: the next piece sits at (240, 18)
    c.rect(kPreviewX, kPreviewY, kPreviewX + 19, kPreviewY + 17, pal::panel(1));
    pillar(c, kPreviewX + 20, 14, kPreviewX + 23, 39, Metal::kSteel);
    beam(c, kPreviewX, 36, kPreviewX + 23, 39, Metal::kSteel);
    // the foot of the well
    beam(c, kWellX1 - 8, kWellY2 + 1, kWellX2 + 8, kScreenH - 1, Metal::kSteel);
    for (int x = kWellX1 - 4; x <= kWellX2 + 2; x += 12) rivet(c, x, 194, Metal::kSteel);
    // the label of the preview box
    plate(c, 267, 20, 302, 34, Metal::kSteel, 6);
    display(c, 269, 22, 300, 32, pal::panel(2));
    draw_text(c, 270, 24, "NEXT", pal::brass(13));
}

// Light across the tank, which is a standing cylinder from x 19 to 80.
int tank_tone(int x) {
    const double s = ((x - kTankX1 + 0.5) / (kTankX2 - kTankX1 + 1)) * 2.0 - 1.0;
    return tone(tube_light(s < 0 ? -1 : 1, 0, std::abs(s)));
}

// One row of the tank body. The band rows are rows of this too: the water, its surface, then the
// empty glass, so that copying the band down one row leaves water above a moving surface.
void tank_row(Canvas& c, int y, int kind) {
    for (int x = kTankX1; x <= kTankX2; ++x) {
        const bool wall = x < kTankX1 + 6 || x > kTankX2 - 6;
        std::uint8_t v;
        if (x == kTankX1 || x == kTankX2) v = pal::panel(0);
        else if (x == kTankX1 + 5 || x == kTankX2 - 5) v = pal::panel(1);
        else if (wall) v = pal::steel(tank_tone(x));
        else {
            const int gx = x - (kTankX1 + 6);  // 0 .. 49 across the glass
            switch (kind) {
                case 0:  // water, streaked so that the rotating blues run across it
                    v = gx == 4 ? pal::glass(12) : gx == 5 ? pal::glass(9) : pal::water(gx / 2 + (gx % 7 == 3));
                    break;
                case 1:  // foam on the surface
                    v = (gx % 3 == 1) ? pal::glass(13) : pal::glass(15);
                    break;
                case 2:  // the surface breaking up below the foam
                    v = (gx % 2) ? pal::glass(8) : pal::water(gx / 2);
                    break;
                default:  // the empty glass with its reflections
                    v = gx == 4 ? pal::panel(9) : gx == 5 ? pal::panel(6) : gx >= 45 ? pal::panel(1) : pal::panel(3);
                    break;
            }
        }
        c.set(x, y, v);
    }
}

void drum_tank(Canvas& c) {
    // the counter plate above the tank; the game writes five cells at (30, 24)
    plate(c, 22, 20, 77, 35, Metal::kSteel, 7);
    display(c, kTankCounterX - 2, kTankCounterY - 2, kTankCounterX + 41, kTankCounterY + 9, pal::panel(1));
    rivet(c, 24, 26, Metal::kSteel);
    rivet(c, 74, 26, Metal::kSteel);

    // the domed lid
    const double cx = (kTankX1 + kTankX2 + 1) / 2.0, a = (kTankX2 - kTankX1 + 1) / 2.0, b = 16.0, cy = 56.0;
    for (int y = 40; y <= 62; ++y)
        for (int x = kTankX1; x <= kTankX2; ++x) {
            const double dx = (x + 0.5 - cx) / a, dy = y + 0.5 < cy ? (y + 0.5 - cy) / b : 0.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > 1.0) continue;
            int v = tone(tube_light(r > 0 ? dx / r : 0, r > 0 ? dy / r : 0, r));
            if (r > 0.93) v = 0;
            c.set(x, y, v == 0 ? pal::panel(0) : pal::steel(v));
        }
    // the hoop where lid meets body
    beam(c, kTankX1 - 2, 59, kTankX2 + 2, 62, Metal::kSteel);
    c.vline(kTankX1 - 2, 59, 62, pal::panel(0));
    c.vline(kTankX2 + 2, 59, 62, pal::panel(0));
    for (int x = kTankX1 + 2; x < kTankX2; x += 10) c.set(x, 60, pal::steel(15));

    // the body: one water row, the surface, then empty glass down to the bottom
    tank_row(c, kBandY, 0);
    tank_row(c, kBandY + 1, 1);
    tank_row(c, kBandY + 2, 2);
    for (int y = kBandY + 3; y <= 181; ++y) tank_row(c, y, 3);
    // the bottom and the legs
    beam(c, kTankX1 - 2, 182, kTankX2 + 2, 187, Metal::kSteel);
    c.vline(kTankX1 - 2, 182, 187, pal::panel(0));
    c.vline(kTankX2 + 2, 182, 187, pal::panel(0));
    for (int lx : {kTankX1 + 3, kTankX2 - 9}) pillar(c, lx, 188, lx + 6, 197, Metal::kSteel);
    beam(c, kTankX1 - 4, 197, kTankX2 + 4, 199, Metal::kSteel);

    // a level scale beside the glass
    display(c, kTankX2 + 3, kBandY, kTankX2 + 8, 181, pal::panel(2));
    for (int y = kBandY + 1, i = 0; y < 181; y += 10, ++i)
        c.hline(kTankX2 + 4, kTankX2 + (i % 5 == 0 ? 7 : 5), y, i % 5 == 0 ? pal::brass(13) : pal::grey(12));

    // the pipe that brings the well's water into the lid
    TubeStyle inlet;
    inlet.radius = 3.6;
    inlet.window = 1.2;
    inlet.outline = pal::panel(0);
    draw_runs(c, {{{74, 47}, {87, 47}, {87, 30}, {95, 30}}}, inlet);
}

void pumphouse(Canvas& c) {
    // a pump at the foot of the well that feeds it, and a pressure gauge on its riser
    TubeStyle p;
    p.radius = 3.6;
    p.window = 1.2;
    p.outline = pal::panel(0);
    draw_runs(c, {{{244, 176}, {262, 176}}, {{292, 163}, {292, 84}}}, p);
    plate(c, 262, 160, 316, 193, Metal::kSteel, 6);
    display(c, 266, 164, 312, 189, pal::panel(3));
    // a flywheel behind the window
    for (int y = 164; y <= 189; ++y)
        for (int x = 266; x <= 312; ++x) {
            const double dx = x + 0.5 - 289, dy = y + 0.5 - 177, r = std::sqrt(dx * dx + dy * dy);
            if (r > 11.5) continue;
            const double ang = std::atan2(dy, dx);
            const bool rim = r > 8.5;
            const bool spoke = std::abs(std::sin(3 * ang)) < 0.28 && r > 2.5;
            if (rim) c.set(x, y, pal::copper(tone(tube_light(dx / r, dy / r, (r - 8.5) / 3.0 * 0.9 + 0.05))));
            else if (spoke) c.set(x, y, pal::copper(8));
            else if (r <= 2.5) c.set(x, y, pal::copper(13));
        }
    for (int x : {264, 313}) {
        rivet(c, x, 162, Metal::kSteel);
        rivet(c, x, 190, Metal::kSteel);
    }
    gauge(c, 292, 68, 15, 2.1);
}

}  // namespace

Canvas play_screen() {
    Canvas c(kScreenW, kScreenH, pal::kBlack);
    counters_strip(c);
    drum_tank(c);
    pumphouse(c);
    well_and_frame(c);
    return c;
}

}  // namespace ag
