// The interval check and the rate check. Every paced step of the game polls one of them with a
// fixed slot; the slots keep their state for the whole run, which is why a rested slot fires at
// once and a rate slot's first burst after a pause starts at the first call.
#include "platform/interval.hpp"

#include "pc/pc.hpp"

namespace pw {

namespace {

constexpr sint kClSlots = 32;
constexpr sint kMiSlots = 16;

slong clmem[kClSlots];  // tick at which each interval slot last answered 1
slong mimem[kMiSlots];  // tick at which each rate slot's last burst ended
sint michk[kMiSlots];   // answers 1 since that mark

// Tick counts are compared as 32-bit values that may wrap: subtract without overflow.
slong ticks_between(slong now, slong then) {
    return static_cast<slong>(static_cast<ulong>(now) - static_cast<ulong>(then));
}

}  // namespace

sint _clchk(sint handle, sint cl) {
    const slong now = pc::clock();
    // A slot outside the table has nothing to pace against: it never holds a caller up.
    if (handle < 0 || handle >= kClSlots) {
        return 1;
    }
    if (ticks_between(now, clmem[handle]) >= static_cast<slong>(cl)) {
        clmem[handle] = now;
        return 1;
    }
    return 0;
}

sint _michk(sint handle, sint num) {
    const slong now = pc::clock();
    if (handle < 0 || handle >= kMiSlots) {
        return 1;
    }
    if (now == mimem[handle]) {
        michk[handle] = 0;
        return 0;
    }
    // At or above, not only equal: a count lowered below a running counter (a slower level
    // after a fast one) must still end the burst, or every call would answer 1.
    if (michk[handle] < num) {
        ++michk[handle];
        return 1;
    }
    mimem[handle] = now;
    return 0;
}

void reset_interval() {
    for (auto& m : clmem) m = 0;
    for (auto& m : mimem) m = 0;
    for (auto& m : michk) m = 0;
}

}  // namespace pw
