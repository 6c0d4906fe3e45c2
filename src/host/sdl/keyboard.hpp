// The window's keyboard as a PC keyboard: SDL key events in, scan code set 1 bytes out.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/held_keys.hpp"
#include "host/keymap.hpp"

namespace host {

// The character byte (code page 437) for a printable key of the user's layout with these
// modifiers; 0 for keys the BIOS knows better and for Ctrl or Alt combinations.
std::uint8_t layout_char(SDL_Keycode key, std::uint16_t mod);

class Keyboard {
public:
    // From now on the physical key `usage` (an SDL scan code) also sends `target`'s scan codes,
    // as if both keys went down together, the target first (so a letter bound to an arrow moves
    // the piece in play and still types the letter in the high-score table).
    void bind(int usage, ScanCode target);
    // Every key sends its own scan codes only again.
    void unbind_all() { bound_.fill(std::nullopt); }
    // A key went down (or repeats while held, as the keyboard's typematic repeat sends it again).
    void key_down(SDL_Scancode sc, SDL_Keycode key, std::uint16_t mod, std::vector<KeyByte>& out);
    // A key went up: its break code, if the game saw it go down.
    void key_up(SDL_Scancode sc, std::vector<KeyByte>& out);
    // The window lost the keyboard: every key still held goes up, so none sticks.
    void release_all(std::vector<KeyByte>& out);

private:
    std::optional<ScanCode> code_of(int usage) const;
    // The break codes of a key going up: its own, then its target's.
    void breaks(int usage, std::vector<KeyByte>& out) const;

    HeldKeys held_;
    std::array<std::optional<ScanCode>, SDL_NUM_SCANCODES> bound_{};
};

}  // namespace host
