// The water: the pool under the stack at a level's start and the rise through the pipes after
// every landing.
#include "game/game.hpp"
#include "gfx/primitives.hpp"
#include "pc/pc.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace pw {

namespace {

schar water_colour() {
    return static_cast<schar>(static_cast<slong>(pc::rand()) * 6 / 32768 + 2);
}

void water_row(sint x1, sint x2, sint row) {
    for (sint px = x1; px <= x2; ++px) _putpixel(px, row, water_colour());
}

// Where one pixel row of water stands in a piece's band: the span from the cell's left edge.
struct Span {
    sint from, to, pixels;
};
Span band_span(uchar code) {
    switch (code) {
        case 1: return {0, 19, 20};
        case 2: return {0, 12, 13};
        case 3: return {7, 19, 13};
        case 4: return {7, 12, 6};
        default: return {0, -1, 0};
    }
}

}  // namespace

// The game calls the line's screen row `y`, the name it also gives the piece's row in the well
// (board.hpp): inside wtline the parameter hides that global, which wtline never means.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
void wtline(sint x1, sint x2, sint y, sint op) {
    // Every call seeds the generator with the second, so the water's colours and the next piece
    // both follow from the time the line was drawn.
    pc::srand(static_cast<unsigned>(pc::time()));
    if (op == 1) {
        water_row(x1, x2, y);
    } else if (op == 0) {
        for (sint i = 189; i >= y; --i) {
            _copyimage(kWellLeft, static_cast<sint>(i - 17), kWellRight, i, kWellLeft, static_cast<sint>(i - 18));
            water_row(kWellLeft, kWellRight, i);
            if (i % 2 != 0) (void)drumtank(60);
        }
    }
}
#pragma GCC diagnostic pop

void wtpump(sint op) {
    if (op != 0) {
        wthighy = 0;
        return;
    }
    sint temp = wppl;
    sint oldtemp = 0;
    bool first = true;
    while (temp > 0) {
        ++wthighy;
        const sint tempy = static_cast<sint>((wthighy - 1) / kCellH);
        const sint threey = static_cast<sint>(((wthighy - 1) % kCellH) / 6);
        const sint row = static_cast<sint>(surface - wthighy);
        for (sint wtx = 0; wtx < kColumns; ++wtx) {
            const uchar code = cell(static_cast<sint>(wtx + 1), tempy);
            if (code < 1 || code > 16) continue;  // empty, a dead cell, or above the board
            const Span s = band_span(wbd[code - 1][threey]);
            if (s.pixels == 0) continue;
            const sint left = static_cast<sint>(kWellLeft + kCellW * wtx);
            wtline(static_cast<sint>(left + s.from), static_cast<sint>(left + s.to), row, 1);
            temp = static_cast<sint>(temp - s.pixels);
        }
        // A dry row ends the rise, one row higher; the first row of a call always counts.
        if (!first && temp == oldtemp) {
            ++wthighy;
            break;
        }
        first = false;
        oldtemp = temp;
    }
}

}  // namespace pw
