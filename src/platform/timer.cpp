// The timer tick handler. It runs between any two statements of the game, so it does only the
// two palette rotations and then hands the tick on: the BIOS keeps the time the game paces by.
#include "platform/timer.hpp"

#include "gfx/palanim.hpp"
#include "pc/pc.hpp"
#include "well/board.hpp"

namespace pw {

namespace {

ulong clock08 = 0;  // ticks seen since the handler went in
ulong sysclk = 0;   // clock08 at the last water step
pc::isr_t old_isr08 = nullptr;
bool installed = false;

// Water moves one colour every fourth tick; the background ramp one every tick.
constexpr ulong kWaterTicks = 4;

void new_isr08() {
    ++clock08;
    if (sys != 0) {
        backpal(0, 1);
    }
    // Unsigned, so the test stays right when the count wraps after 2^32 ticks.
    if (clock08 - sysclk > kWaterTicks - 1 && sys != 0) {
        wtpal();
        sysclk = clock08;
    }
    pc::disable();
    if (old_isr08 != nullptr) {
        old_isr08();
    }
    pc::enable();
}

}  // namespace

void startsyscl() {
    // A second install would save our own handler as the previous one and chain to itself.
    if (installed) {
        return;
    }
    old_isr08 = pc::getvect(8);
    pc::setvect(8, &new_isr08);
    installed = true;
}

void endsyscl() {
    if (!installed) {
        return;
    }
    pc::setvect(8, old_isr08);
    installed = false;
}

bool timer_installed() { return installed; }

void reset_timer() {
    clock08 = 0;
    sysclk = 0;
    old_isr08 = nullptr;
    installed = false;
}

void set_timer_counts(ulong clock, ulong water) {
    clock08 = clock;
    sysclk = water;
}

ulong timer_clock08() { return clock08; }

}  // namespace pw
