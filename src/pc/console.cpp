// The console key functions, reading the BIOS type-ahead ring.
#include "pc/state.hpp"

namespace pc {

namespace {

std::uint16_t wait_key() {
    // A key already waiting ends the wait after this slice: only an empty ring is a wait.
    do {
        if (detail::ring_empty())
            detail::idle_wait(detail::kNoEnd);
        else
            detail::idle_poll();
    } while (detail::ring_empty());
    return detail::ring_take();
}

// A look at the ring: an ordinary idle poll. The program sees every one, so none may be skipped;
// the clock sleeps at most until a tick or a key byte could fill the ring.
void peek_poll() { detail::idle_poll(); }

}  // namespace

int getch() {
    detail::State& s = detail::st();
    if (s.getch_pending >= 0) {
        detail::deliver();
        const int scan = s.getch_pending;
        s.getch_pending = -1;
        return scan;
    }
    const std::uint16_t code = wait_key();
    const int ch = code & 0xFF;
    if (ch == 0 || ch == 0xE0) {
        // An extended key: 0 now, its scan code on the next call.
        s.getch_pending = code >> 8;
        return 0;
    }
    return ch;
}

int kbhit() {
    peek_poll();
    return detail::st().getch_pending >= 0 || !detail::ring_empty() ? 1 : 0;
}

int bioskey(int cmd) {
    switch (cmd) {
    case 0:
        return wait_key();
    case 1:
        peek_poll();
        return detail::ring_peek();
    case 2:
        detail::idle_poll();
        return shift_flags();
    default:
        detail::deliver();
        return 0;
    }
}

std::uint8_t shift_flags() { return detail::low_byte(detail::kBdaShiftFlags); }

}  // namespace pc
