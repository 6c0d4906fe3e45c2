// Interval timers: the interval check (`_clchk`, 32 slots) and the rate check (`_michk`, 16 slots)
// that pace every movement and animation of the game.
#pragma once
#include "pc/dos_types.hpp"

namespace pw {

sint _clchk(sint handle, sint cl);
sint _michk(sint handle, sint num);

void reset_interval();    // tests: every slot back to 0

}  // namespace pw
