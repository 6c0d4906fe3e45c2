// The timer tick handler: the shimmer runs on every tick while `sys` is set, then the tick is
// handed on to the previous handler.
#pragma once
#include "pc/dos_types.hpp"

namespace pw {

void startsyscl();
void endsyscl();          // does nothing when the handler is not installed
bool timer_installed();

void reset_timer();       // tests: clock08, sysclk back to 0, not installed

// Tests: the handler's two counters, to reach the wrap of a 32-bit tick count without running
// 2^32 ticks.
void set_timer_counts(ulong clock08, ulong sysclk);
ulong timer_clock08();

}  // namespace pw
