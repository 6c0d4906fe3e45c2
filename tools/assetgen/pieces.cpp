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
            if (best > kWall) continue;
            // a collar at each open end: the last two rows or columns of the wall, a shade brighter
            bool flange = false;
            if ((open & kTop) && y <= 1) flange = true;
            if ((open & kBottom) && y >= 16) flange = true;
            if ((open & kLeft) && x <= 1) flange = true;
            if ((open & kRight) && x >= 18) flange = true;

            double nx = bdx, ny = bdy;
            if (lk.shape == Shape::kSquare) {
                if (std::abs(bdx) > std::abs(bdy)) nx = bdx > 0 ? 1 : -1, ny = 0;
                else if (std::abs(bdy) > std::abs(bdx)) nx = 0, ny = bdy > 0 ? 1 : -1;
            }
            const double nl = std::sqrt(nx * nx + ny * ny);
            if (nl > 0) nx /= nl, ny /= nl;
            int v = tone(tube_light(nx, ny, (kHalf + best - 0.5) / (kHalf + kWall)));
            if (best > kWall - 0.8) v = std::min(v, 2);  // the pipe's outline
            else if (flange) v = std::min(v + 2, 15);
            if (lk.mitre && std::abs(bdx) == std::abs(bdy) && bdx != 0) v = std::min(v, 3);
            t.set(x, y, metal(lk.metal, v));
        }
    // the groove between collar and pipe
    auto groove = [&](int x, int y) {
        if (!in_channel(kind, x, y) && t.get(x, y) != pal::kCellBg && t.get(x, y) != pal::kCellLight &&
            t.get(x, y) != pal::kCellDark)
            t.set(x, y, metal(lk.metal, 2));
    };
    for (int i = 2; i <= 17; ++i) {
        if (open & kTop) groove(i, 2);
        if (open & kBottom) groove(i, 15);
    }
    for (int i = 1; i <= 16; ++i) {
        if (open & kLeft) groove(2, i);
        if (open & kRight) groove(17, i);
    }

    if (lk.collar) {
        // bolts in the four corners of the junction
        for (auto [bx, by] : {std::pair{4, 3}, {14, 3}, {4, 13}, {14, 13}}) rivet(t, bx, by, lk.metal);
    }
    if (lk.mitre) {
        // a bolt head on the outside of the bend
        rivet(t, (open & kLeft) ? 14 : 4, (open & kTop) ? 13 : 3, lk.metal);
    }

    // inside of the empty pipe: a dark rim along the walls, the hollow a shade lighter
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x) {
            if (!in_channel(kind, x, y)) continue;
            bool rim = false;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < kTileW && ny < kTileH && !in_channel(kind, nx, ny)) rim = true;
            }
            t.set(x, y, rim ? pal::kChannel : pal::kChannelLip);
        }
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
