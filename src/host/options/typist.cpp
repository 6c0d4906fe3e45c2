/*
 * Turns one character into two queued entries, a press and a release, whose bytes pass hands on
 * later, each entry at its own time.
 */
#include "host/options/typist.hpp"

#include "host/keymap.hpp"

namespace host::options {
namespace {

void add(std::uint8_t* bytes, int& n, const KeyBytes& b) {
    for (std::uint8_t i = 0; i < b.n; ++i) bytes[n++] = b.bytes[i];
}

}  // namespace

void Typist::type(char c) {
    std::optional<ScanCode> key;
    bool shift = false;
    std::uint8_t ch = static_cast<std::uint8_t>(c);
    if (c == '\b') {
        key = key_from_name("backspace")->key;
        ch = 0x08;
    } else if (c == '\r') {
        key = key_from_name("enter")->key;
        ch = 0x0D;
    } else if (const auto t = us_key_for_char(c)) {
        key = t->key;
        shift = t->shift;
    }
    // A character without a US key leaves the queue untouched.
    if (!key) return;
    const ScanCode left_shift = *set1_from_usb(usb::kLeftShift);
    Pending down, up;
    if (shift) add(down.bytes, down.n, make_bytes(left_shift));
    add(down.bytes, down.n, make_bytes(*key));
    // The key's own make comes last, after any Shift, so the character travels with it and not
    // with Shift.
    down.char_at = down.n - 1;
    down.ch = ch;
    add(up.bytes, up.n, break_bytes(*key));
    if (shift) add(up.bytes, up.n, break_bytes(left_shift));
    up.release = true;
    queue_.push_back(down);
    queue_.push_back(up);
}

}  // namespace host::options
