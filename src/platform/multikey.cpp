// The keyboard handler: which keys are held right now, for play, and a type-ahead ring that
// never holds more than the latest key press, for the few screens that read typed keys.
#include "platform/multikey.hpp"

#include "pc/pc.hpp"

namespace pw {

volatile uchar scancode[128];

namespace {

uchar key = 0;  // the last byte from the keyboard
// The ring's tail (where the BIOS stores the next code) and head (the next code to be read).
const pc::far_word ptr1{0x0000, 0x041C};
const pc::far_word ptr2{0x0000, 0x041A};
pc::isr_t old_isr09 = nullptr;
bool installed = false;

constexpr uchar kHeld = 255;
constexpr uchar kBreak = 0x80;

void new_isr09() {
    key = pc::inportb(pc::kKbdDataPort);
    // Every byte counts, prefixes and controller replies too: 0xE0 releases entry 0x60, which
    // no one reads, and the grey arrows then share the entries of the keypad arrows.
    if (key >= kBreak) {
        scancode[key - kBreak] = 0;
    } else {
        scancode[key] = kHeld;
    }
    // Empty the ring before the BIOS stores this key: a backlog of keys pressed during play
    // must never reach the name entry.
    pc::disable();
    ptr2.set(ptr1.get());
    if (old_isr09 != nullptr) {
        old_isr09();
    }
    pc::enable();
}

}  // namespace

void openmkey() {
    if (installed) {
        return;
    }
    old_isr09 = pc::getvect(9);
    pc::setvect(9, &new_isr09);
    installed = true;
}

void closemkey() {
    if (!installed) {
        return;
    }
    pc::setvect(9, old_isr09);
    installed = false;
}

bool keyboard_installed() { return installed; }

void reset_multikey() {
    for (auto& k : scancode) {
        k = 0;
    }
    key = 0;
    old_isr09 = nullptr;
    installed = false;
}

}  // namespace pw
