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

// statics of the mechanics back to their values at program start (newblnum 2, latches 0, ...)
void reset_well();

}  // namespace pw
