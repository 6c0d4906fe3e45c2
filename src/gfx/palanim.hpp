// The shimmer: rotation of the water colours (entries 2 to 7) and the background ramp (8 to 27).
#pragma once
#include "pc/dos_types.hpp"

namespace pw {

void wtpal();
void backpal(sint color, sint op);

void reset_palanim();  // tests: stchk back to 0, ramp cleared

}  // namespace pw
