// Temporary stand-ins for subsystems not yet in the tree; linked by hand, never by the build.
#include <cstdint>
#include <cstring>

#include "game/exitpath.hpp"
#include "game/game.hpp"
#include "pc/pc.hpp"
#include "platform/interval.hpp"
#include "platform/multikey.hpp"
#include "platform/timer.hpp"
#include "scores/scores.hpp"

namespace pw {

namespace {
std::int32_t clmem[32];
std::int32_t mimem[16];
sint michk[16];
pc::isr_t old09 = nullptr;
bool installed = false;
void isr09() {
    const std::uint8_t key = pc::inportb(0x60);
    // A release code is the press code plus 0x80, so 0x1E sets slot 0x1E to 255 and 0x9E clears
    // it; the index stays within 0 to 127.
    if (key > 0x7F) scancode[key - 0x80] = 0; else scancode[key] = 255;
    if (old09) old09();
}
}  // namespace

volatile uchar scancode[128];

sint _clchk(sint handle, sint cl) {
    const std::int32_t now = pc::clock();
    if (now - clmem[handle] >= static_cast<std::int32_t>(cl)) {
        // The next wait counts from this call, not from when it fell due, so lateness is never
        // made up.
        clmem[handle] = now;
        return 1;
    }
    return 0;
}
sint _michk(sint handle, sint num) {
    const std::int32_t now = pc::clock();
    if (now == mimem[handle]) {
        michk[handle] = 0;
        return 0;
    }
    // With num 3, three calls return 1, the fourth records the tick and returns 0, and further
    // calls in that tick reset the count and return 0.
    if (michk[handle] != num) {
        ++michk[handle];
        return 1;
    }
    mimem[handle] = now;
    return 0;
}
void reset_interval() {
    std::memset(clmem, 0, sizeof clmem);
    std::memset(mimem, 0, sizeof mimem);
    std::memset(michk, 0, sizeof michk);
}
void openmkey() {
    old09 = pc::getvect(9);
    pc::setvect(9, isr09);
    installed = true;
}
void closemkey() {
    // The flag keeps a close without an open from putting a null or stale handler into vector 9.
    if (installed) pc::setvect(9, old09);
    installed = false;
}
bool keyboard_installed() { return installed; }
void reset_multikey() {
    for (auto& s : scancode) s = 0;
    // The vector itself is not restored here, and a later closemkey will leave it alone.
    installed = false;
}
void reset_timer() {}
void reset_game() {}
void reset_scores() {}
void quit_alloc() { pc::exit(255); }
void quit_escape() { pc::exit(1); }
void quit_missing(const char*) { pc::exit(1); }

}  // namespace pw
