#include "pieces.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "draw.hpp"
#include "palette.hpp"
#include "shade.hpp"

namespace ag {
namespace {

enum Side { kLeft = 1, kRight = 2, kBottom = 4, kTop = 8 };

int open_sides(int kind) {
    const auto& b = kBandCodes[kind];
    int s = 0;
    if (b[0] == 4) s |= kBottom;
    if (b[2] == 4) s |= kTop;
    if (b[1] == 1 || b[1] == 2) s |= kLeft;
    if (b[1] == 1 || b[1] == 3) s |= kRight;
    return s;
}

enum class Shape { kRound, kSquare };

struct Look {
    Metal metal;
    Shape shape;
    bool mitre = false;   // a welded seam across the bend and a bolt on its outside
    bool collar = false;  // bolts in the corners of the junction
};

Look look_of(int kind) {
    if (kind <= 1) return {Metal::kSteel, Shape::kRound};
    if (kind <= 5) return {Metal::kCopper, Shape::kRound};
    if (kind <= 9) return {Metal::kSteel, Shape::kSquare, true};
    if (kind <= 13) return {Metal::kBrass, Shape::kRound};
    if (kind == 14) return {Metal::kSteel, Shape::kSquare};
    return {Metal::kCopper, Shape::kRound, false, true};
}

constexpr double kWall = 4.3;  // wall thickness in pixels around the channel
constexpr double kHalf = 3.0;  // half the channel's width

// The collar round an open end: a ring a little wider than the pipe, seen edge on, filling the
// last rows or columns of the cell, so that two pieces that meet show a bolted joint and an open
// end facing the empty well shows its mouth.
constexpr int kCollarDepth = 2;
constexpr double kCollarHalfW = 9.0;  // across a top or bottom collar, from the channel's middle
constexpr double kCollarHalfH = 8.0;  // across a left or right collar
constexpr double kMidX = 10.0, kMidY = 9.0;  // the middle of the channel: columns 7-12, rows 6-11

struct CollarPoint {
    double nx, ny;  // outward across the collar's length
    double s;       // 0 on the pipe's axis, 1 at the collar's end
};

bool collar_at(int open, int x, int y, CollarPoint& p) {
    const double cx = x + 0.5 - kMidX, cy = y + 0.5 - kMidY;
    auto across = [&](double d, double half, bool horizontal) {
        if (std::abs(d) >= half) return false;
        p.s = std::abs(d) / half;
        p.nx = horizontal ? (d < 0 ? -1 : 1) : 0;
        p.ny = horizontal ? 0 : (d < 0 ? -1 : 1);
        return true;
    };
    if ((open & kTop) && y < kCollarDepth && across(cx, kCollarHalfW, true)) return true;
    if ((open & kBottom) && y >= kTileH - kCollarDepth && across(cx, kCollarHalfW, true)) return true;
    if ((open & kLeft) && x < kCollarDepth && across(cy, kCollarHalfH, false)) return true;
    if ((open & kRight) && x >= kTileW - kCollarDepth && across(cy, kCollarHalfH, false)) return true;
    return false;
}

}  // namespace

bool in_channel(int kind, int x, int y) {
    if (kind < 0 || kind >= kKinds || x < 0 || x >= kTileW || y < 0 || y >= kTileH) return false;
    const int band = y < 6 ? 2 : y < 12 ? 1 : 0;
    switch (kBandCodes[kind][band]) {
        case 1: return true;
        case 2: return x <= 12;
        case 3: return x >= 7;
        case 4: return x >= 7 && x <= 12;
        default: return false;
    }
}

Canvas piece_tile(int kind) {
    Canvas t(kTileW, kTileH, pal::kCellBg);
    t.bevel(0, 0, kTileW - 1, kTileH - 1, pal::kCellLight, pal::kCellDark);
    const Look lk = look_of(kind);
    const int open = open_sides(kind);

    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x) {
            if (in_channel(kind, x, y)) continue;
            // the nearest water pixel: by straight distance for round pipes, by the larger of the
            // two offsets for square ones
            double best = 1e9, bestd2 = 1e9;
            int bdx = 0, bdy = 0;
            for (int cy = 0; cy < kTileH; ++cy)
                for (int cx = 0; cx < kTileW; ++cx) {
                    if (!in_channel(kind, cx, cy)) continue;
                    const int dx = x - cx, dy = y - cy;
                    const double d2 = dx * dx + dy * dy;
                    const double d = lk.shape == Shape::kRound ? std::sqrt(d2)
                                                                : std::max(std::abs(dx), std::abs(dy));
                    if (d < best || (d == best && d2 < bestd2)) best = d, bestd2 = d2, bdx = dx, bdy = dy;
                }
            CollarPoint cp{};
            if (collar_at(open, x, y, cp)) {
                // polished and never in shadow, so that every open end shows at a glance; dark at
                // its two ends
                int v = std::clamp(tone(tube_light(cp.nx, cp.ny, cp.s)) + 3, 8, 15);
                if (cp.s > 1.0 - 1.0 / (cp.nx != 0 ? kCollarHalfW : kCollarHalfH)) v = 1;
                t.set(x, y, metal(lk.metal, v));
                continue;
            }
            if (best > kWall) continue;

            double nx = bdx, ny = bdy;
            if (lk.shape == Shape::kSquare) {
                if (std::abs(bdx) > std::abs(bdy)) nx = bdx > 0 ? 1 : -1, ny = 0;
                else if (std::abs(bdy) > std::abs(bdx)) nx = 0, ny = bdy > 0 ? 1 : -1;
            }
            const double nl = std::sqrt(nx * nx + ny * ny);
            if (nl > 0) nx /= nl, ny /= nl;
            int v = tone(tube_light(nx, ny, (kHalf + best - 0.5) / (kHalf + kWall)));
            if (best > kWall - 0.8) v = std::min(v, 2);  // the pipe's outline
            if (lk.mitre && std::abs(bdx) == std::abs(bdy) && bdx != 0) v = std::min(v, 3);
            t.set(x, y, metal(lk.metal, v));
        }
    // the groove between collar and pipe
    auto groove = [&](int x, int y) {
        CollarPoint cp{};
        if (!in_channel(kind, x, y) && !collar_at(open, x, y, cp) && t.get(x, y) != pal::kCellBg && t.get(x, y) != pal::kCellLight &&
            t.get(x, y) != pal::kCellDark)
            t.set(x, y, metal(lk.metal, 2));
    };
    for (int i = 0; i < kTileW; ++i) {
        if (open & kTop) groove(i, kCollarDepth);
        if (open & kBottom) groove(i, kTileH - 1 - kCollarDepth);
    }
    for (int i = 0; i < kTileH; ++i) {
        if (open & kLeft) groove(kCollarDepth, i);
        if (open & kRight) groove(kTileW - 1 - kCollarDepth, i);
    }

    if (lk.collar) {
        // bolts in the four corners of the junction
        for (auto [bx, by] : {std::pair{4, 4}, {14, 4}, {4, 12}, {14, 12}}) rivet(t, bx, by, lk.metal);
    }
    if (lk.mitre) {
        // a bolt head on the outside of the bend
        rivet(t, (open & kLeft) ? 14 : 4, (open & kTop) ? 13 : 3, lk.metal);
    }

    // the inside of the empty pipe, which the rising water paints over pixel for pixel
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x)
            if (in_channel(kind, x, y)) t.set(x, y, pal::kInside);
    return t;
}

std::vector<Canvas> piece_bank() {
    std::vector<Canvas> v;
    for (int set = 0; set < 3; ++set)
        for (int k = 0; k < kKinds; ++k) v.push_back(piece_tile(k));
    return v;
}

Canvas out_tile() {
    Canvas t(kTileW, kTileH, pal::steel(7));
    // steel frame, three pixels, raised
    t.rect(0, 0, 19, 17, pal::steel(8));
    t.hline(0, 19, 0, pal::steel(13));
    t.vline(0, 0, 17, pal::steel(12));
    t.hline(1, 19, 17, pal::steel(2));
    t.vline(19, 1, 17, pal::steel(3));
    t.hline(1, 18, 1, pal::steel(10));
    t.vline(1, 1, 16, pal::steel(10));
    t.hline(2, 18, 16, pal::steel(5));
    t.vline(18, 2, 16, pal::steel(5));
    // the sunk face of the plate
    t.rect(3, 3, 16, 14, pal::panel(3));
    t.hline(3, 16, 3, pal::panel(0));
    t.vline(3, 3, 14, pal::panel(0));
    t.hline(3, 16, 2, pal::steel(4));
    t.vline(2, 2, 15, pal::steel(4));
    t.hline(2, 17, 15, pal::steel(11));
    t.vline(17, 2, 15, pal::steel(11));
    // rivets in the frame's corners
    for (auto [rx, ry] : {std::pair{1, 1}, {17, 1}, {1, 15}, {17, 15}}) rivet(t, rx, ry, Metal::kSteel);
    // the hazard cross, two pixels wide with a shadow, kept off the middle row and the middle columns
    auto keep = [](int x, int y) { return x >= 4 && x <= 15 && y >= 4 && y <= 13 && y != 9 && x != 9 && x != 10; };
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i <= 9; ++i) {
            const int y = 4 + i;
            const int xa = 4 + i * 11 / 9, xb = 15 - i * 11 / 9;
            for (int x : {xa, xa + 1, xb, xb - 1}) {
                if (pass == 0 && keep(x, y + 1)) t.set(x, y + 1, pal::red(3));
                if (pass == 1 && keep(x, y)) t.set(x, y, pal::red(11));
            }
        }
    return t;
}

}  // namespace ag
