// The drum tank: every 60 pixels of water move the tank band a step down and count on the tank
// counter.
#include <cstdio>
#include <cstring>

#include "game/game.hpp"
#include "gfx/primitives.hpp"
#include "gfx/text.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace pw {

namespace {

char force[6];                   // four digits and an N
uchar back[5][kCellBytes];       // the background under the counter's five cells

constexpr sint kStep = 60;
constexpr sint kReset = 100;
constexpr sint kBandLeft = 19, kBandRight = 80, kBandTop = 63, kBandRows = 10;
constexpr sint kScreenBottom = 199;

void tank_step() {
    // Four digits are all the counter holds.
    const unsigned shown = tank < 0 ? 0u : tank > 999 ? 9990u : static_cast<unsigned>(tank) * 10u;
    std::snprintf(force, sizeof force, "%04uN", shown % 10000u);
    _savetextxy(30, 24, force, 255, back);
    // Once the band would slide past the bottom of the screen it stays where it is; the count
    // goes on.
    const int top = kBandTop + tank;
    if (top + kBandRows <= kScreenBottom) {
        _copyimage(kBandLeft, static_cast<sint>(top), kBandRight, static_cast<sint>(top + kBandRows - 1), kBandLeft,
                   static_cast<sint>(top + 1));
    }
    ++tank;
}

}  // namespace

sint drumtank(sint wt) {
    if (wt < kStep) return wt;
    if (wt == kReset) {
        back[0][0] = 0;
        return 0;
    }
    tank_step();
    return 0;
}

sint drumtank_water(sint wt) {
    if (wt < kStep) return wt;
    tank_step();
    return 0;
}

void reset_drumtank() {
    std::memset(force, 0, sizeof force);
    std::memset(back, 0, sizeof back);
}

}  // namespace pw
