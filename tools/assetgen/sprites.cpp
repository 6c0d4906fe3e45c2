// The picture banks drawn during play: level numbers, the game-over sign and the spill.
#include <algorithm>
#include <cmath>
#include <string>

#include "bigtext.hpp"
#include "draw.hpp"
#include "font.hpp"
#include "screens.hpp"

namespace ag {

std::vector<Canvas> level_numbers() {
    std::vector<Canvas> v;
    for (int level = 1; level <= 12; ++level) {
        // drawn opaque over the empty well, so the cut-off corners are the well's own colour
        Canvas c(80, 81, pal::kWell);
        plate(c, 0, 0, 79, 80, Metal::kSteel, 8);
        for (auto [x, y] : {std::pair{0, 0}, {79, 0}, {0, 80}, {79, 80}}) c.set(x, y, pal::kWell);
        display(c, 4, 4, 75, 76, pal::panel(3));
        for (auto [x, y] : {std::pair{1, 1}, {77, 1}, {1, 78}, {77, 78}}) rivet(c, x, y, Metal::kSteel);
        const std::string word = "LEVEL";
        draw_text_shadow(c, 40 - text_width(word) / 2, 9, word, pal::brass(14), pal::panel(0));
        c.hline(14, 65, 19, pal::panel(1));
        c.hline(14, 65, 20, pal::panel(6));
        TubeStyle t;
        const bool two = level >= 10;  // two digits a size smaller, to keep clear of the frame
        t.unit = two ? 5.1 : 6.0;
        t.radius = two ? 4.5 : 5.0;
        t.window = two ? 1.7 : 1.9;
        t.metal = Metal::kBrass;
        t.outline = pal::panel(0);
        t.shadow = 2.0;
        t.shadow_colour = pal::panel(1);
        t.gap = 1.0;
        draw_tube_text_centred(c, 40, two ? 28 : 25, std::to_string(level), t);
        v.push_back(c);
    }
    return v;
}

std::vector<Canvas> game_over_frames() {
    // two signs of three frames each; the game puts the second row ten pixels further right
    std::vector<Canvas> v;
    for (const char* word : {"GAME", "OVER"}) {
        Canvas sign(120, 27, pal::red(4));
        plate(sign, 0, 0, 119, 26, Metal::kRed, 5);
        sign.rect(3, 3, 116, 23, pal::red(3));
        sign.bevel(2, 2, 117, 24, pal::red(1), pal::red(8));
        // hazard stripes at both ends
        for (int y = 3; y <= 23; ++y)
            for (int x = 3; x <= 116; ++x) {
                if (x > 12 && x < 107) continue;
                sign.set(x, y, ((x + y) / 4) % 2 ? pal::yellow(11) : pal::panel(1));
            }
        sign.vline(13, 3, 23, pal::red(1));
        sign.vline(106, 3, 23, pal::red(8));
        for (auto [x, y] : {std::pair{1, 1}, {117, 1}, {1, 24}, {117, 24}}) rivet(sign, x, y, Metal::kSteel);
        TubeStyle t;
        t.unit = 2.9;
        t.radius = 2.6;
        t.metal = Metal::kYellow;
        t.outline = pal::red(0);
        t.flanges = false;
        t.shadow = 1.5;
        t.shadow_colour = pal::red(0);
        t.gap = 2.4;
        draw_tube_text_centred(sign, 60, 3, word, t);
        for (int f = 0; f < 3; ++f) v.push_back(sign.crop(f * 40, 0, 40, 27));
    }
    return v;
}

std::vector<Canvas> spill_frames() {
    // A fountain bursting out at the middle of the frame, which the game puts at the leak with
    // the water line on row 18: a jet, streams arcing out to both sides and down, and a puddle
    // spreading where they land. A pixel joins the spill at the frame the water first reaches
    // it; the frames are drawn over each other, so each holds everything so far, the newest foam.
    constexpr int kW = 40, kH = 36, kFrames = 18;
    constexpr double kX = 20.0, kY = 18.0, kG = 0.5, kFloor = kH - 1.0;
    std::vector<double> arrival(kW * kH, 1e9);
    auto mark = [&](double x, double y, double t) {
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        if (ix < 0 || iy < 0 || ix >= kW || iy >= kH) return;
        double& a = arrival[iy * kW + ix];
        a = std::min(a, t);
    };
    // the bulge over the leak and the jet standing out of it
    for (double t = 0; t < kFrames; t += 0.25) {
        const double rad = std::min(4.5, 1.0 + t * 0.7);
        for (double a = 0; a < 6.3; a += 0.2)
            for (double rr = 0; rr <= rad; rr += 0.5) mark(kX + rr * 1.3 * std::cos(a), kY + rr * std::sin(a), t);
        const double jet = std::min(12.0, t * 2.5);
        for (double y = kY - jet; y <= kY; y += 0.5)
            for (double dx = -1.5; dx <= 1.0; dx += 0.5) mark(kX + dx, y, t);
    }
    // the streams: apex height above the leak and where they land, both sides alike
    struct Stream {
        double apex, reach, start;
    };
    const Stream streams[] = {{13, 3.5, 0.5}, {11, 8.0, 1.2}, {8, 12.5, 2.0}, {5, 17.0, 2.8}};
    Rng r(4242);
    for (const Stream& s : streams)
        for (int side : {-1, 1}) {
            const double vy = std::sqrt(2 * kG * s.apex);
            const double t_land = vy / kG + std::sqrt(2 * (s.apex + kFloor - kY) / kG);
            const double vx = side * s.reach / t_land;
            for (double t = 0; t <= t_land; t += 0.1) {
                const double x = kX + vx * t, y = kY - vy * t + kG * t * t / 2;
                const double when = s.start + t * 0.75;
                mark(x, y, when);
                mark(x + 0.9 * side, y, when);
                if (y > kY + 4) mark(x - 0.9 * side, y, when + 0.3);  // falling streams thicken
                if (r.below(14) == 0) mark(x + r.range(-2.5, 2.5), y + r.range(-2.0, 2.0), when + 0.5);  // spray
            }
            // the puddle spreading out from where the stream lands
            const double land_x = kX + vx * t_land, landed = s.start + t_land * 0.75;
            for (double t = 0; landed + t < kFrames; t += 0.25) {
                const double spread = std::min(4.0, t * 0.8);
                for (double x = land_x - spread; x <= land_x + spread; x += 0.5) {
                    mark(x, kFloor, landed + t);
                    if (std::abs(x - land_x) < spread * 0.6) mark(x, kFloor - 1, landed + t + 0.5);
                }
            }
        }
    std::vector<Canvas> v;
    for (int f = 0; f < kFrames; ++f) {
        Canvas c(kW, kH, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double a = arrival[y * kW + x];
                if (a > f + 1) continue;
                std::uint8_t col = pal::water(static_cast<int>(hash2(x, y, 11) % 6));
                if (a > f - 1.0 && f < kFrames - 1) col = hash2(x, y, 12) % 3 ? pal::glass(14) : pal::kWhite;
                else if (hash2(x, y, 13) % 11 == 0) col = pal::glass(12);
                c.set(x, y, col);
            }
        v.push_back(c);
    }
    return v;
}

}  // namespace ag
