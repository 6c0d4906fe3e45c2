// The mechanics of the well: the falling piece, the landing check, the water, the leak scan and
// the counters.
#pragma once
#include "pc/dos_types.hpp"
#include "well/board.hpp"

namespace pw {

// falling piece
void blselect();
sint down(sint chk);
void dir(sint chk);
void rotate();

// landing check and rejection
sint blchk(sint op);
sint notblchk(sint op);
sint sidechk();
void water();
void outsign(sint col);

// water
void wtpump(sint op);
void wtline(sint x1, sint x2, sint y, sint op);

// leaks and the end of a level
sint endconti();
sint tmpchk(sint op, sint xx, sint yy);
sint nextchk(sint xx, sint yy);
void wtspread(sint xx, sint yy, sint diff);

// counters
void scoredp(sint op);
void hiscoredp(sint op);

// The tank step of the final fill (defined beside drumtank in src/game): the same as drumtank,
// except that an amount of exactly 100 is water and takes its step; only a level's start resets
// the tank counter, through drumtank(100).
sint drumtank_water(sint wt);

// statics of the mechanics back to their values at program start (newblnum 2, latches 0, ...)
void reset_well();

}  // namespace pw
