/*
 * Turns the text of a replay script into key, capture and quit events ordered by tick.
 * parse_script reads line by line and gives each one that is neither blank nor a comment to a
 * fresh LineParser, which takes words off the front and hands the remainder to the action's own
 * method. A line yields either events or one message, and a bad line does not stop the reading, so
 * one pass reports the errors of the whole script. Sorting comes last, over the events of the good
 * lines.
 */
#include "host/headless/script.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "host/number.hpp"

namespace host {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next word; rest keeps what follows it, starting at the blank after the word.
std::string_view next_word(std::string_view& rest) {
    // From " tap enter" the word is "tap" and rest becomes " enter". With only blanks left, both
    // come back empty, which callers take as a missing word.
    std::size_t i = 0;
    while (i < rest.size() && is_blank(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !is_blank(rest[j])) ++j;
    std::string_view word = rest.substr(i, j - i);
    rest = rest.substr(j);
    return word;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::optional<std::int64_t> parse_tick(std::string_view word) {
    return parse_whole<std::int64_t>(word, 0, kMaxScriptTick);
}

// Parses one line into out, which must outlive it. parse sets tick_ before it calls an action
// method, since those read it.
class LineParser {
public:
    LineParser(std::vector<ScriptEvent>& out, int line) : out_(out), line_(line) {}

    // Empty when the line was good, else what is wrong with it.
    std::string parse(std::string_view text) {
        std::string_view rest = text;
        const std::string_view at = next_word(rest);
        if (at != "at") return "expected 'at TICK ACTION', found " + quoted(at);
        const std::string_view tick_word = next_word(rest);
        if (tick_word.empty()) return "missing tick after 'at'";
        const auto tick = parse_tick(tick_word);
        if (!tick) return "bad tick " + quoted(tick_word) + ": expected a whole number of ticks, 0 to 2147483647";
        tick_ = *tick;
        const std::string_view action = next_word(rest);
        if (action.empty()) return "missing action after the tick (press, release, tap, type, shot or quit)";
        if (action == "press" || action == "release" || action == "tap") return key_action(action, rest);
        if (action == "type") return type_action(rest);
        if (action == "shot") return shot_action(rest);
        if (action == "quit") {
            if (!trim(rest).empty()) return "unexpected " + quoted(trim(rest)) + " after quit";
            add(tick_, ScriptEvent::Kind::quit);
            return {};
        }
        return "unknown action " + quoted(action) + " (press, release, tap, type, shot or quit)";
    }

private:
    // The reference points into the vector, so it holds only until the next event is added.
    ScriptEvent& add(std::int64_t tick, ScriptEvent::Kind kind) {
        ScriptEvent& e = out_.emplace_back();
        e.tick = tick;
        e.kind = kind;
        e.line = line_;
        return e;
    }
    void make(std::int64_t tick, ScanCode key, std::uint8_t ch) {
        ScriptEvent& e = add(tick, ScriptEvent::Kind::make);
        e.key = key;
        e.ch = ch;
    }
    void release(std::int64_t tick, ScanCode key) { add(tick, ScriptEvent::Kind::release).key = key; }

    std::string key_action(std::string_view action, std::string_view rest) {
        const std::string_view name = next_word(rest);
        if (name.empty()) return std::string(action) + " needs a key";
        const auto key = key_from_name(name);
        if (!key) return "unknown key " + quoted(name) + " (esc, enter, backspace, tab, space, arrows, f1-f12, a-z, 0-9)";
        if (!trim(rest).empty()) return "unexpected " + quoted(trim(rest)) + " after the key";
        if (action == "release") {
            release(tick_, key->key);
        } else {
            // A tap is a make at its tick and a release one later: 40 gives 40 and 41. At
            // 2147483647 the release would pass the limit, so the tap is refused, while a plain
            // press there is fine.
            if (action == "tap" && tick_ + 1 > kMaxScriptTick) return "tap too late: its release falls past the last tick";
            make(tick_, key->key, key->ch);
            if (action == "tap") release(tick_ + 1, key->key);
        }
        return {};
    }

    std::string type_action(std::string_view rest) {
        // The text starts after the one blank that ends the word "type", so it may begin with spaces.
        if (!rest.empty()) rest.remove_prefix(1);
        if (rest.empty()) return "type needs text";
        // The whole text is checked before its first event is added, so one bad character refuses
        // the line.
        for (char c : rest) {
            if (!us_key_for_char(c)) {
                char hex[8];
                // Going through unsigned char keeps a byte above 0x7F at two hex digits where char
                // is signed.
                std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                return std::string("cannot type character ") + hex + " (only 0x20 to 0x7E)";
            }
        }
        // The last of n characters goes down at tick + 2(n - 1) and up one later. "Ann" at 90
        // presses at 90, 92 and 94 and ends at 90 + 6 - 1 = 95.
        if (tick_ + 2 * static_cast<std::int64_t>(rest.size()) - 1 > kMaxScriptTick) return "text too long: its last release falls past the last tick";
        std::int64_t t = tick_;
        for (char c : rest) {
            add_typed_char(c, t, out_, line_);
            t += 2;
        }
        return {};
    }

    std::string shot_action(std::string_view rest) {
        // The name is the whole rest of the line, so it may hold blanks inside.
        const std::string_view file = trim(rest);
        if (file.empty()) return "shot needs a file name";
        // Five characters at least, so that something stands before ".png"; the match is
        // case-sensitive.
        if (file.size() < 5 || file.substr(file.size() - 4) != ".png") return "shot file " + quoted(file) + " must end in .png";
        add(tick_, ScriptEvent::Kind::shot).file = std::string(file);
        return {};
    }

    std::vector<ScriptEvent>& out_;
    int line_;
    std::int64_t tick_ = 0;
};

}  // namespace

bool add_typed_char(char c, std::int64_t tick, std::vector<ScriptEvent>& out, int line) {
    const auto k = us_key_for_char(c);
    const auto shift = set1_from_usb(usb::kLeftShift);
    // Both lookups come before the first event, so a failure leaves out untouched.
    if (!k || !shift) return false;
    const auto event = [&](std::int64_t t, ScriptEvent::Kind kind, ScanCode key, std::uint8_t ch) {
        ScriptEvent& e = out.emplace_back();
        e.tick = t;
        e.kind = kind;
        e.key = key;
        e.ch = ch;
        e.line = line;
    };
    // Shift encloses the key: 'A' at 90 gives Shift and key down at 90, then key and Shift up at
    // 91. Events sharing a tick depend on this order, which the stable sort in parse_script keeps.
    if (k->shift) event(tick, ScriptEvent::Kind::make, *shift, 0);
    event(tick, ScriptEvent::Kind::make, k->key, static_cast<std::uint8_t>(c));
    event(tick + 1, ScriptEvent::Kind::release, k->key, 0);
    if (k->shift) event(tick + 1, ScriptEvent::Kind::release, *shift, 0);
    return true;
}

Script parse_script(std::istream& in, const std::string& name) {
    Script script;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::string_view s = text;
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);  // scripts written on DOS or Windows
        const std::string_view body = trim(s);
        // Only a # that starts the line makes a comment; "at 90 type #1" types it.
        if (body.empty() || body.front() == '#') continue;
        // Events gather here first and join the script only once the line has parsed without a
        // message.
        std::vector<ScriptEvent> events;
        LineParser parser(events, line);
        // Gets s and not the trimmed body, because blanks at the end of a type line are part of
        // its text.
        const std::string what = parser.parse(s);
        if (!what.empty()) {
            script.errors.push_back(name + ":" + std::to_string(line) + ": " + what);
            continue;
        }
        for (ScriptEvent& e : events) script.events.push_back(std::move(e));
    }
    // Every event keeps its place among those due at the same tick: the script's order.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
    return script;
}

}  // namespace host
