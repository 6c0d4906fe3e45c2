// The replay scripts: timed key events, captures and the closing of the (absent) window.
//
//   # a comment line; blank lines are allowed too
//   at 40 tap enter          press, release one tick later
//   at 60 press left         held until released
//   at 75 release left
//   at 90 type Ann B.        taps each character two ticks apart, Shift around the shifted ones
//   at 120 shot level1.png   the 320 x 200 screen as an indexed PNG
//   at 400 quit              as if the window were closed
//   at 2254750us press up    a moment in emulated microseconds since the program started
//   at 2255750us bytes e0 c8 2a 1e:41   raw scan code bytes, each with the character it types
//
// Ticks are BIOS ticks since the program started. An event fires at the first idle poll at or
// after its tick (or its microsecond); events due together fire in the order the script gives them.
//
// A recording is a script that a run of the game wrote as it went (see doc/recordings.md): it
// starts with "recording 1 pipewell VERSION", says "time SECONDS" (the start time), gives its
// moments in microseconds, in order, and ends with "end MOMENTus status N check XXXXXXXX", the
// check being over every byte before that line, so that a cut or changed recording is known.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keymap.hpp"
#include "pc/pc.hpp"

namespace host {

struct RawByte {
    std::uint8_t byte = 0;
    std::uint8_t ch = 0;  // the character that comes with it (0: let the BIOS decide)
};

struct ScriptEvent {
    enum class Kind { make, release, shot, quit, bytes };
    std::int64_t tick = 0;  // when at_us is false
    bool at_us = false;
    std::uint64_t us = 0;   // when at_us is true: emulated microseconds since the program started
    Kind kind = Kind::quit;
    ScanCode key;           // make, release
    std::uint8_t ch = 0;    // make: the character the key gives, 0 to let the BIOS decide
    std::vector<RawByte> raw;  // bytes
    std::string file;       // shot
    int line = 0;           // where it came from, for messages
};

// The recording format this program writes and reads; a newer one is refused.
inline constexpr int kRecordingFormat = 1;

struct Script {
    std::vector<ScriptEvent> events;    // in firing order for each kind of moment
    std::vector<std::string> errors;    // "NAME:LINE: what is wrong", one per bad line
    std::vector<std::string> warnings;  // "NAME:LINE: ...": plays, but may not play as it did
    bool recording = false;             // it began with a recording line
    std::string made_by;                // the version of pipewell that wrote the recording
    std::optional<std::int64_t> start_time;  // "time SECONDS"
    // From the end line of a recording: where and how the recorded run ended.
    std::optional<std::uint64_t> end_us;
    std::optional<int> end_status;
};

// The events that type c on a US keyboard at tick, as a typist would: Shift down where c needs it
// and the key down at tick, the key up and then Shift up one tick later. False, adding nothing,
// for a character no US key types (only 0x20 to 0x7E).
bool add_typed_char(char c, std::int64_t tick, std::vector<ScriptEvent>& out, int line = 0);

// name is how the script is called in the messages (the path as the user gave it). version is
// this program's own, for the warning over a recording made by another (empty: no warning).
Script parse_script(std::istream& in, const std::string& name, const std::string& version = {});

inline constexpr std::int64_t kMaxScriptTick = 0x7FFFFFFF;  // the BIOS tick count is a long

// The check of a recording's end line: 32-bit FNV-1a over every byte of the lines before it, each
// line with a plain "\n" (a recording whose line ends were changed to "\r\n" still checks out).
class RecordingCheck {
public:
    void add(std::string_view bytes) {
        for (const char c : bytes) h_ = (h_ ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    std::uint32_t value() const { return h_; }
private:
    std::uint32_t h_ = 2166136261u;
};

// The name a script gives a key, with the character a press of it gives; nothing for a key the
// scripts have no name for.
struct KeyName {
    std::string name;
    std::uint8_t ch = 0;
};
std::optional<KeyName> key_name(ScanCode key);

// Fires a script's events into a machine at their moments, from a host's idle polls. Shots are
// handed to the host, which knows where pictures go.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events);
    // At an idle poll: every event now due, in the script's order. on_shot(file) takes a capture.
    template <class OnShot>
    void fire_due(pc::Machine& m, OnShot&& on_shot) {
        const std::int64_t ticks = m.ticks();
        const std::uint64_t us = m.now_us();
        for (;;) {
            const ScriptEvent* e = next_due(ticks, us);
            if (e == nullptr) return;
            if (e->kind == ScriptEvent::Kind::shot)
                on_shot(e->file);
            else
                fire(*e, m);
        }
    }
    bool done() const { return next_tick_ == by_tick_.size() && next_us_ == by_us_.size(); }
    // The next moment in emulated microseconds at which an event falls due, if the script names
    // its moments so (a host that plays faster than real time sleeps no further than that).
    std::optional<std::uint64_t> next_us() const;

private:
    const ScriptEvent* next_due(std::int64_t ticks, std::uint64_t us);
    static void fire(const ScriptEvent& e, pc::Machine& m);
    std::vector<ScriptEvent> by_tick_, by_us_;
    std::size_t next_tick_ = 0, next_us_ = 0;
};

}  // namespace host
