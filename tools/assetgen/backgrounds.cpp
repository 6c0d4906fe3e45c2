// The level backgrounds and the high-score screen's back. They are painted in the ramp entries
// 8 to 27 as ramp(f) for a phase f that changes one step per pixel or so: the game rotates those
// entries one step a tick, which moves every band of the picture along the fall of f, so the
// backgrounds ripple. Details in black stay still in front.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <tuple>
#include <vector>

#include "draw.hpp"
#include "layout.hpp"
#include "screens.hpp"

namespace ag {
namespace {

using layout::kScreenH;
using layout::kScreenW;
constexpr double kPi = std::numbers::pi;

std::uint8_t ramp_at(double f) { return pal::ramp(static_cast<int>(std::floor(f))); }

void silhouette_ellipse(Canvas& c, double cx, double cy, double rx, double ry, std::uint8_t col = pal::kBlack) {
    for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
        for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) c.set(x, y, col);
        }
}

void thick_line(Canvas& c, double x1, double y1, double x2, double y2, double w, std::uint8_t col) {
    const int n = static_cast<int>(std::hypot(x2 - x1, y2 - y1) * 2) + 1;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        c.disc(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, w / 2, col);
    }
}

// A reed bed rising from the bottom edge: stems bending a little, some with a seed head.
void reeds(Canvas& c, double x0, double x1, std::uint32_t seed) {
    Rng r(seed);
    for (double x = x0; x < x1; x += r.range(3.0, 6.5)) {
        const double h = r.range(40, 95), lean = r.range(-9, 9);
        double px = x, py = kScreenH;
        for (int i = 1; i <= 24; ++i) {
            const double t = i / 24.0;
            const double nx = x + lean * t * t, ny = kScreenH - h * t;
            thick_line(c, px, py, nx, ny, 2.2 - 1.2 * t, pal::kBlack);
            px = nx, py = ny;
        }
        if (r.below(3) == 0) silhouette_ellipse(c, px, py + 6, 2.2, 7);
    }
}

// Rain on a pond: rings from many drops, added as waves, each pixel painted with the phase of
// the sum. Rotating the ramp moves every ring outward.
Canvas pond() {
    Canvas c(kScreenW, kScreenH);
    struct Drop {
        double x, y, amp, phase;
    };
    std::vector<Drop> drops;
    Rng r(1701);
    for (int i = 0; i < 9; ++i) drops.push_back({r.range(0, kScreenW), r.range(0, kScreenH), r.range(0.6, 1.2), r.range(0, 2 * kPi)});
    const double wavelength = 20.0;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            std::complex<double> s = 0;
            for (const Drop& d : drops) {
                const double dist = std::hypot(x + 0.5 - d.x, (y + 0.5 - d.y) * 1.25);
                s += std::polar(d.amp / (1.0 + dist / 70.0), 2 * kPi * dist / wavelength + d.phase);
            }
            const double ph = std::arg(s) / (2 * kPi);  // -0.5 .. 0.5
            c.set(x, y, ramp_at(-ph * 20.0 + 40.0));
        }
    reeds(c, -4, 24, 5);
    reeds(c, 262, 324, 9);
    return c;
}

// An old cistern: a brick wall with three arches opening into the dark, water along the foot
// of the wall. Light thrown up by the water plays across the bricks in slow diagonal bands.
Canvas cistern() {
    Canvas c(kScreenW, kScreenH);
    constexpr int kWater = 164;
    struct Arch {
        double cx, spring, r;
    };
    const Arch arches[] = {{52, 104, 40}, {160, 96, 46}, {268, 104, 40}};
    // inside an arch's opening: 1; in its ring of wedge bricks: 2; elsewhere 0
    auto arch_at = [&](double x, double y, double& ang) {
        for (const Arch& a : arches) {
            const double dx = x - a.cx, dy = y - a.spring, d = std::hypot(dx, dy);
            const bool below = y >= a.spring;
            if ((below && std::abs(dx) < a.r) || (!below && d < a.r)) return 1;
            if (!below && d < a.r + 9) {
                ang = std::atan2(-dy, dx);
                return 2;
            }
        }
        return 0;
    };
    Rng r(1912);
    std::vector<int> brick_shade(64 * 32);
    for (int& v : brick_shade) v = r.below(3);
    for (int y = 0; y < kWater; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            double ang = 0;
            const int where = arch_at(x + 0.5, y + 0.5, ang);
            const double light = (0.5 * x + 0.9 * y) / 1.4 + 2.5 * std::sin(x / 17.0 + y / 23.0);
            if (where == 1) {
                // the dark beyond the arch, lit a little near the water
                const bool dark = y < kWater - 14 || (x + y) % 2 == 0;
                c.set(x, y, dark ? pal::kBlack : ramp_at(light + 400.0));
                continue;
            }
            if (where == 2) {
                // wedge bricks round the arch, their joints pointing at its centre
                const bool joint = std::fmod(ang * 180.0 / kPi + 360.0, 12.0) < 1.6;
                c.set(x, y, joint ? pal::kBlack : ramp_at(light + 401.0));
                continue;
            }
            const int row = y / 10, off = (row % 2) * 10;
            const bool mortar = y % 10 == 9 || (x + off) % 20 == 19;
            const int brick = ((x + off) / 20) % 64 + (row % 32) * 64;
            c.set(x, y, mortar ? pal::kBlack : ramp_at(light + brick_shade[brick] + 400.0));
        }
    // the outer edge of each arch ring
    for (const Arch& a : arches)
        for (int k = 0; k <= 360; ++k) {
            const double t = k * kPi / 360.0;
            for (double rr : {a.r, a.r + 9.0})
                c.set(static_cast<int>(a.cx + rr * std::cos(t)), static_cast<int>(a.spring - rr * std::sin(t)), pal::kBlack);
        }
    // the water: bands rolling along it, and the arches' openings mirrored in it, broken by the waves
    for (int y = kWater; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            const double d = y - kWater;
            const double wave = 2.0 * std::sin(x / 6.0 + d * 0.9);
            const double my = kWater - 1 - d * 1.3 + wave;  // the point of the wall seen in the water
            double ang = 0;
            const bool mirrored_dark = arch_at(x + 0.5, my, ang) == 1 && (x + y) % 2 == 0;
            c.set(x, y, mirrored_dark ? pal::kBlack : ramp_at(-d * 1.1 + wave + x / 40.0 + 400.0));
        }
    c.hline(0, kScreenW - 1, kWater, pal::kBlack);
    return c;
}

// Pipework in the dark: great pipes whose water shows as bands running along them.
Canvas pipeworks() {
    Canvas c(kScreenW, kScreenH, pal::kBlack);
    struct Leg {
        double x1, y1, x2, y2, r;
    };
    // each pipe a path; the bands run along the path's length
    const std::vector<std::vector<Leg>> pipes = {
        {{-20, 40, 60, 40, 13}, {60, 40, 60, 210, 13}},
        {{340, 150, 270, 150, 12}, {270, 150, 270, -20, 12}},
        {{-20, 120, 40, 120, 9}, {40, 120, 40, 210, 9}},
        {{340, 60, 300, 60, 8}, {300, 60, 300, 210, 8}},
        {{150, -20, 150, 30, 10}, {150, 30, 210, 90, 10}, {210, 90, 210, 210, 10}},
        {{-20, 175, 340, 175, 7}},
    };
    // behind them a wall of riveted plates with light sweeping across it; the pipes cast shadows
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            const bool seam = (x % 40 == 0) || (y % 32 == 0);
            const bool rivet = ((x % 40 == 4 || x % 40 == 36) && (y % 32 == 4 || y % 32 == 28));
            const bool shade = (x + y) % 2 == 0;  // half the wall's pixels dark: the plates lie in shadow
            c.set(x, y, seam || rivet || shade ? pal::kBlack : ramp_at((x + 2.0 * y) / 5.0 + 400.0));
        }
    for (const auto& path : pipes)
        for (const Leg& l : path) {
            const double len = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
            for (double t = 0; t <= len; t += 0.5)
                c.disc(l.x1 + (l.x2 - l.x1) * t / len + 5, l.y1 + (l.y2 - l.y1) * t / len + 6, l.r, pal::kBlack);
        }
    for (const auto& path : pipes) {
        // each pixel takes the leg it is nearest to, so bends are smooth and bands run on round them
        int xa = 1 << 20, xb = -(1 << 20), ya = 1 << 20, yb = -(1 << 20);
        for (const Leg& l : path) {
            xa = std::min(xa, static_cast<int>(std::min(l.x1, l.x2) - l.r - 1));
            xb = std::max(xb, static_cast<int>(std::max(l.x1, l.x2) + l.r + 1));
            ya = std::min(ya, static_cast<int>(std::min(l.y1, l.y2) - l.r - 1));
            yb = std::max(yb, static_cast<int>(std::max(l.y1, l.y2) + l.r + 1));
        }
        for (int y = std::max(ya, 0); y <= std::min(yb, kScreenH - 1); ++y)
            for (int x = std::max(xa, 0); x <= std::min(xb, kScreenW - 1); ++x) {
                double best = 1e9, along = 0, radius = 0, start = 0;
                for (const Leg& l : path) {
                    const double len = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
                    const double ux = (l.x2 - l.x1) / len, uy = (l.y2 - l.y1) / len;
                    const double rx = x + 0.5 - l.x1, ry = y + 0.5 - l.y1;
                    const double tc = std::clamp(rx * ux + ry * uy, 0.0, len);
                    const double across = std::hypot(rx - tc * ux, ry - tc * uy);
                    if (across < best) best = across, along = start + tc, radius = l.r;
                    start += len;
                }
                if (best > radius) continue;
                if (best > radius - 1.5) {
                    c.set(x, y, pal::kBlack);
                    continue;
                }
                // bands that bow forward in the middle of the pipe, like water pushed along it
                const double s = best / radius;
                c.set(x, y, ramp_at(-along + 6.0 * (1.0 - s * s) + 400.0));
            }
    }
    // flanges where pipes would be bolted together
    for (auto [fx, fy, vertical] : {std::tuple{60.0, 100.0, true}, {270.0, 90.0, true}, {20.0, 40.0, false},
                                   {120.0, 175.0, false}, {230.0, 175.0, false}, {210.0, 140.0, true}}) {
        for (int i = -16; i <= 16; ++i)
            for (int j = -2; j <= 2; ++j) {
                const int x = static_cast<int>(fx) + (vertical ? i : j), y = static_cast<int>(fy) + (vertical ? j : i);
                if (std::abs(j) == 2 || std::abs(i) == 16) c.set(x, y, pal::kBlack);
                else c.set(x, y, pal::ramp(3));
            }
    }
    return c;
}

// A night sea under a haloed moon, rolling in toward the shore, with a wind pump on the left
// and a water tower on the right standing black against it.
Canvas sea() {
    Canvas c(kScreenW, kScreenH);
    const int horizon = 112;
    const double mx = 294, my = 24;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            double f;
            if (y < horizon) {
                const double d = std::hypot(x + 0.5 - mx, (y + 0.5 - my) * 1.2);
                f = -d / 1.6;
            } else {
                // bands close together far out, wide near the shore, rolling in as the ramp turns
                const double d = y + 0.5 - horizon;
                f = -2.5 * std::pow(d, 0.7) + 2.0 * std::sin(x / (5.0 + 0.35 * d) + 0.6 * std::pow(d, 0.7));
            }
            c.set(x, y, ramp_at(f + 400.0));
        }
    // the moon and the horizon line
    silhouette_ellipse(c, mx, my, 11, 11, pal::grey(14));
    silhouette_ellipse(c, mx - 1, my - 1, 9.5, 9.5, pal::grey(17));
    silhouette_ellipse(c, mx - 4, my + 2, 2.5, 2, pal::grey(14));
    silhouette_ellipse(c, mx + 3, my - 4, 2, 1.6, pal::grey(15));
    silhouette_ellipse(c, mx + 4, my + 4, 1.5, 1.2, pal::grey(15));
    c.hline(0, kScreenW - 1, horizon, pal::kBlack);
    // a dune along the shore
    for (int x = 0; x < kScreenW; ++x) {
        const int top = 178 + static_cast<int>(6 * std::sin(x / 37.0) + 3 * std::sin(x / 11.0));
        c.vline(x, top, kScreenH - 1, pal::kBlack);
    }
    // the wind pump: a lattice tower, a wheel of vanes and a tail
    const double wx = 40, wtop = 94;
    thick_line(c, wx - 22, 190, wx - 3, wtop, 2.2, pal::kBlack);
    thick_line(c, wx + 22, 190, wx + 3, wtop, 2.2, pal::kBlack);
    for (int i = 0; i < 5; ++i) {
        const double y1 = wtop + 6 + i * 18, y2 = y1 + 18;
        const double h1 = 3 + (y1 - wtop) * 19.0 / 96.0, h2 = 3 + (y2 - wtop) * 19.0 / 96.0;
        thick_line(c, wx - h1, y1, wx + h2, y2, 1.2, pal::kBlack);
        thick_line(c, wx + h1, y1, wx - h2, y2, 1.2, pal::kBlack);
        thick_line(c, wx - h1, y1, wx + h1, y1, 1.2, pal::kBlack);
    }
    for (int v = 0; v < 16; ++v) {
        const double a = v * kPi / 8;
        thick_line(c, wx + 4 * std::cos(a), wtop - 6 + 4 * std::sin(a), wx + 24 * std::cos(a), wtop - 6 + 24 * std::sin(a),
                   v % 2 ? 1.3 : 3.0, pal::kBlack);
    }
    for (int k = 0; k < 360; ++k) {
        const double a = k * kPi / 180;
        c.set(static_cast<int>(wx + 20 * std::cos(a)), static_cast<int>(wtop - 6 + 20 * std::sin(a)), pal::kBlack);
    }
    thick_line(c, wx, wtop - 6, wx + 34, wtop - 12, 2.0, pal::kBlack);
    for (int i = 0; i < 10; ++i) thick_line(c, wx + 30, wtop - 20 + i, wx + 44, wtop - 24 + i * 1.6, 1.0, pal::kBlack);
    // the water tower: a tank on four legs with a ladder
    const double tx = 282, ttop = 58;
    for (double lx : {-17.0, -6.0, 6.0, 17.0}) thick_line(c, tx + lx * 0.7, ttop + 38, tx + lx * 1.3, 190, 2.4, pal::kBlack);
    for (int i = 0; i < 4; ++i) {
        const double y1 = ttop + 40 + i * 24, y2 = y1 + 24;
        thick_line(c, tx - 12 - i * 1.5, y1, tx + 13 + i * 1.5, y2, 1.2, pal::kBlack);
        thick_line(c, tx + 12 + i * 1.5, y1, tx - 13 - i * 1.5, y2, 1.2, pal::kBlack);
    }
    c.rect(static_cast<int>(tx - 20), static_cast<int>(ttop + 6), static_cast<int>(tx + 20), static_cast<int>(ttop + 40), pal::kBlack);
    silhouette_ellipse(c, tx, ttop + 7, 21, 8);
    thick_line(c, tx, ttop - 4, tx, ttop - 14, 1.5, pal::kBlack);
    for (int i = 0; i < 5; ++i)
        c.hline(static_cast<int>(tx - 20), static_cast<int>(tx + 20), static_cast<int>(ttop + 12 + i * 7), pal::ramp(15));
    return c;
}

}  // namespace

Canvas background(int n) {
    switch (n) {
        case 1: return pond();
        case 2: return cistern();
        case 3: return pipeworks();
        default: return sea();
    }
}

// Behind the high-score table: rays turning about a point above the screen.
Canvas score_back() {
    Canvas c(kScreenW, kScreenH);
    const double cx = 160, cy = -40;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double a = std::atan2(dy, dx) / (2 * kPi);  // 0 .. 0.5 below the centre
            const double r = std::hypot(dx, dy);
            c.set(x, y, ramp_at(a * 20.0 * 12 + r / 14.0 + 400.0));
        }
    return c;
}

}  // namespace ag
