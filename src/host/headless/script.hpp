// The replay scripts: timed key events, captures and the closing of the (absent) window.
//
//   # a comment line; blank lines are allowed too
//   at 40 tap enter          press, release one tick later
//   at 60 press left         held until released
//   at 75 release left
//   at 90 type Ann B.        taps each character two ticks apart, Shift around the shifted ones
//   at 120 shot level1.png   the 320 x 200 screen as an indexed PNG
//   at 400 quit              as if the window were closed
//
// Ticks are BIOS ticks since the program started. An event fires at the first idle poll at or
// after its tick; events due together fire in the order the script gives them.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "host/keymap.hpp"

namespace host {

struct ScriptEvent {
    enum class Kind { make, release, shot, quit };
    std::int64_t tick = 0;
    Kind kind = Kind::quit;
    ScanCode key;           // make, release
    std::uint8_t ch = 0;    // make: the character the key gives, 0 to let the BIOS decide
    std::string file;       // shot
    int line = 0;           // where it came from, for messages
};

struct Script {
    std::vector<ScriptEvent> events;  // in firing order
    std::vector<std::string> errors;  // "NAME:LINE: what is wrong", one per bad line
};

// The events that type c on a US keyboard at tick, as a typist would: Shift down where c needs it
// and the key down at tick, the key up and then Shift up one tick later. False, adding nothing,
// for a character no US key types (only 0x20 to 0x7E).
bool add_typed_char(char c, std::int64_t tick, std::vector<ScriptEvent>& out, int line = 0);

// name is how the script is called in the messages (the path as the user gave it).
Script parse_script(std::istream& in, const std::string& name);

inline constexpr std::int64_t kMaxScriptTick = 0x7FFFFFFF;  // the BIOS tick count is a long

}  // namespace host
