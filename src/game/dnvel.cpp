// The falling speed of a level and the pacing of the fall that follows from it.
#include "game/game.hpp"
#include "platform/interval.hpp"
#include "well/board.hpp"

namespace pw {

namespace {
sint tmp = 0;  // the falling speed: the level's own, one step more for every rejected piece
}  // namespace

void dnvel(sint vel) {
    const sint speed = vel < 0 ? static_cast<sint>(tmp + 1) : vel;
    // Up to 9 the piece falls one pixel every 10 - speed ticks; from 10 on, speed - 9 pixels a
    // tick, so the pace grows without a gap.
    if (speed < 10) {
        dnlvl = static_cast<sint>(10 - speed);
        chchk = _clchk;
    } else {
        dnlvl = static_cast<sint>(speed - 9);
        chchk = _michk;
    }
    tmp = speed;
}

void reset_dnvel() { tmp = 0; }

}  // namespace pw
