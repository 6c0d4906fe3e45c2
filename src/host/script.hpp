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
// starts with "recording FORMAT pipewell VERSION readers OLDEST", says "time SECONDS" (the start
// time) and "table ..." (the score table the run started with), gives its moments in
// microseconds, in order, and ends with "end MOMENTus status N check XXXXXXXX", the check being
// over every byte before that line, so that a cut or changed recording is known.
//
// Every script is read whole into memory first, and is bounded: at most kMaxScriptBytes, each
// line at most kMaxScriptLine. Each line is held as one event (a typed text as its text, not
// its key strokes), its key strokes made only as the player reaches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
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

// One line of a script (a recording holds hundreds of thousands of them): its fields in an order
// that leaves no padding between them.
struct ScriptEvent {
    // tap: a make, its release one tick later; type: `file` typed as a typist would.
    enum class Kind : std::uint8_t { make, release, shot, quit, bytes, tap, type };
    std::int64_t tick = 0;  // when at_us is false
    std::uint64_t us = 0;   // when at_us is true: emulated microseconds since the program started
    std::vector<RawByte> raw;  // bytes
    std::string file;       // shot: the file; type: the text
    int line = 0;           // where it came from, for messages
    Kind kind = Kind::quit;
    ScanCode key;           // make, release
    std::uint8_t ch = 0;    // make: the character the key gives, 0 to let the BIOS decide
    bool at_us = false;
};

// The recording format this program writes and reads. A recording names the oldest format a
// reader must know to play it: a later format that older readers can still play says so, and
// one they cannot is refused, naming the pipewell that made it.
inline constexpr int kRecordingFormat = 2;
// What a script or recording may be: larger ones are refused before anything runs.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxScriptLine = std::size_t{64} << 10;
// A starting table larger than this is kept only as far as this (the game reads far less of it).
inline constexpr std::size_t kMaxTableBytes = std::size_t{64} << 10;
// The machine tells the time as the start time plus the seconds its clock has run, and that clock
// counts microseconds in 64 bits: a start time past this could not be told for a whole run.
inline constexpr std::int64_t kLatestStartTime =
    std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(std::numeric_limits<std::uint64_t>::max() / 1000000);

// The score table a recorded run started with.
struct StartTable {
    bool known = false;                // format 1 recordings and plain scripts do not say
    std::optional<std::string> bytes;  // known: its bytes, or nothing when there was none
};

struct Script {
    std::vector<ScriptEvent> events;    // in firing order for each kind of moment
    std::vector<std::string> errors;    // "NAME:LINE: what is wrong", one per bad line
    std::vector<std::string> warnings;  // "NAME:LINE: ...": plays, but may not play as it did
    bool recording = false;             // it began with a recording line
    std::string made_by;                // the version of pipewell that wrote the recording
    std::optional<std::int64_t> start_time;  // "time SECONDS"
    StartTable table;                        // "table none" or "table N PACKED"
    std::optional<std::int64_t> final_score; // "score N": the best score of the run's games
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
// Every line of the file a message shows is shown with its control bytes escaped.
Script parse_script(std::string_view text, const std::string& name, const std::string& version = {});
// The same from a stream, read no further than one byte past kMaxScriptBytes.
Script parse_script(std::istream& in, const std::string& name, const std::string& version = {});
// The one reader of a script or recording file for every program: a plain file, a pipe or a
// device read no further than the limit, never a folder; what cannot be read is an error of the
// script, as its bad lines are.
Script read_script_file(const std::string& path, const std::string& name, const std::string& version = {});

// What to say when a replay or a watch of `s` ended elsewhere than the recording did; empty when
// it ended the same (or `s` does not say). who: "replay", "watch".
std::string ended_elsewhere(const Script& s, std::uint64_t end_us, int status, const char* who);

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
// handed to the host, which knows where pictures go. A tap's and a typed text's key strokes are
// made one by one as they fall due.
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
    bool done() const { return ticks_.done() && us_.done(); }
    // The next moment in emulated microseconds at which an event falls due, if the script names
    // its moments so (a host that plays faster than real time sleeps no further than that).
    std::optional<std::uint64_t> next_us() const;
    // Every event as it fires, each key stroke of a tap or typed text on its own, in firing order
    // for each kind of moment (what a test looks at).
    static std::vector<ScriptEvent> expanded(const std::vector<ScriptEvent>& events);

private:
    // One kind of moment (ticks, or microseconds): its events in order of their first moment, and
    // the key strokes of those begun.
    class Lane {
    public:
        void add(ScriptEvent e) { events_.push_back(std::move(e)); }
        void take_all(std::vector<ScriptEvent> events) { events_ = std::move(events); }
        // The next event due at `now` (a tick or a microsecond), or null.
        const ScriptEvent* peek(std::uint64_t now);
        void take();
        std::optional<std::uint64_t> next_moment() const;
        bool done() const { return next_ == events_.size() && begun_.empty(); }

    private:
        struct Stroke {
            std::uint64_t when = 0;
            int line = 0;
            std::size_t event = 0;
            std::uint32_t part = 0;  // which stroke of its event
            bool operator>(const Stroke& o) const {
                if (when != o.when) return when > o.when;
                if (line != o.line) return line > o.line;
                return part > o.part;
            }
        };
        void begin(std::size_t event, std::uint32_t from);
        void begin_due();
        std::vector<ScriptEvent> events_;
        std::size_t next_ = 0;
        std::vector<Stroke> begun_;  // a heap, earliest first
        ScriptEvent stroke_;         // the key stroke peek gave
    };
    const ScriptEvent* next_due(std::int64_t ticks, std::uint64_t us);
    static void fire(const ScriptEvent& e, pc::Machine& m);
    Lane ticks_, us_;
};

}  // namespace host
