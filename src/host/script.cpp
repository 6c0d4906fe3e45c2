#include "host/script.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "host/number.hpp"

namespace host {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next word; rest keeps what follows it, starting at the blank after the word.
std::string_view next_word(std::string_view& rest) {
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

// Emulated microseconds, as far as a tick count can reach (so that every moment is one the
// machine's BIOS tick count still tells).
inline constexpr std::uint64_t kMaxScriptUs = 39'000'000'000'000'000ull;

std::optional<std::uint64_t> parse_us(std::string_view word) {
    if (word.size() < 3 || word.substr(word.size() - 2) != "us") return std::nullopt;
    return parse_whole<std::uint64_t>(word.substr(0, word.size() - 2), 0, kMaxScriptUs);
}

std::optional<std::uint8_t> parse_hex_byte(std::string_view s) {
    if (s.empty() || s.size() > 2) return std::nullopt;
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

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
        if (const auto us = parse_us(tick_word)) {
            at_us_ = true;
            us_ = *us;
        } else {
            const auto tick = parse_tick(tick_word);
            if (!tick) {
                if (tick_word.size() > 2 && tick_word.substr(tick_word.size() - 2) == "us")
                    return "bad moment " + quoted(tick_word) + ": expected a whole number of microseconds before 'us'";
                return "bad tick " + quoted(tick_word) + ": expected a whole number of ticks, 0 to 2147483647";
            }
            tick_ = *tick;
        }
        const std::string_view action = next_word(rest);
        if (action.empty()) return "missing action after the tick (press, release, tap, type, bytes, shot or quit)";
        if (action == "press" || action == "release" || action == "tap") return key_action(action, rest);
        if (action == "type") return type_action(rest);
        if (action == "bytes") return bytes_action(rest);
        if (action == "shot") return shot_action(rest);
        if (action == "quit") {
            if (!trim(rest).empty()) return "unexpected " + quoted(trim(rest)) + " after quit";
            add(tick_, ScriptEvent::Kind::quit);
            return {};
        }
        return "unknown action " + quoted(action) + " (press, release, tap, type, bytes, shot or quit)";
    }
    bool at_us() const { return at_us_; }
    std::uint64_t us() const { return us_; }

private:
    // A moment in ticks moves on by `tick - tick_` ticks; one in microseconds by as many ticks'
    // worth of whole microseconds (a tap's release a tick later, a typist's two ticks).
    ScriptEvent& add(std::int64_t tick, ScriptEvent::Kind kind) {
        ScriptEvent& e = out_.emplace_back();
        e.kind = kind;
        e.line = line_;
        e.tick = tick;
        if (at_us_) at_moment(e, tick);
        return e;
    }
    void at_moment(ScriptEvent& e, std::int64_t tick) const {
        e.at_us = true;
        e.us = us_ + static_cast<std::uint64_t>(tick - tick_) * pc::tick_start_us(1);
        e.tick = 0;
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
            if (action == "tap" && !at_us_ && tick_ + 1 > kMaxScriptTick) return "tap too late: its release falls past the last tick";
            make(tick_, key->key, key->ch);
            if (action == "tap") release(tick_ + 1, key->key);
        }
        return {};
    }

    std::string type_action(std::string_view rest) {
        // The text starts after the one blank that ends the word "type", so it may begin with spaces.
        if (!rest.empty()) rest.remove_prefix(1);
        if (rest.empty()) return "type needs text";
        for (char c : rest) {
            if (!us_key_for_char(c)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                return std::string("cannot type character ") + hex + " (only 0x20 to 0x7E)";
            }
        }
        if (!at_us_ && tick_ + 2 * static_cast<std::int64_t>(rest.size()) - 1 > kMaxScriptTick) return "text too long: its last release falls past the last tick";
        std::int64_t t = tick_;
        const std::size_t first = out_.size();
        for (char c : rest) {
            add_typed_char(c, t, out_, line_);
            t += 2;
        }
        if (at_us_)
            for (std::size_t i = first; i < out_.size(); ++i) at_moment(out_[i], out_[i].tick);
        return {};
    }

    std::string bytes_action(std::string_view rest) {
        std::vector<RawByte> raw;
        for (std::string_view word = next_word(rest); !word.empty(); word = next_word(rest)) {
            const std::size_t colon = word.find(':');
            const auto byte = parse_hex_byte(word.substr(0, colon));
            const auto ch = colon == std::string_view::npos ? std::optional<std::uint8_t>(0) : parse_hex_byte(word.substr(colon + 1));
            if (!byte || !ch) return "bad byte " + quoted(word) + ": expected two hex digits, with ':' and the character's two after a make";
            raw.push_back({*byte, *ch});
        }
        if (raw.empty()) return "bytes needs at least one byte";
        add(tick_, ScriptEvent::Kind::bytes).raw = std::move(raw);
        return {};
    }

    std::string shot_action(std::string_view rest) {
        const std::string_view file = trim(rest);
        if (file.empty()) return "shot needs a file name";
        if (file.size() < 5 || file.substr(file.size() - 4) != ".png") return "shot file " + quoted(file) + " must end in .png";
        // A capture stays in the run's folder, whoever wrote the script.
        if (file.find_first_of("/\\") != std::string_view::npos || file.front() == '.')
            return "shot file " + quoted(file) + " must be a plain file name (no folder, not starting with '.')";
        add(tick_, ScriptEvent::Kind::shot).file = std::string(file);
        return {};
    }

    std::vector<ScriptEvent>& out_;
    int line_;
    std::int64_t tick_ = 0;
    bool at_us_ = false;
    std::uint64_t us_ = 0;
};


// The lines of a script that are not events: what a recording says about itself.
class HeaderParser {
public:
    HeaderParser(Script& script, const std::string& name, const std::string& version)
        : s_(script), name_(name), version_(version) {}

    // True when the line was one of these (good or bad).
    bool take(std::string_view body, int line, bool first) {
        std::string_view rest = body;
        const std::string_view word = next_word(rest);
        if (word == "recording") {
            if (!first) return error(line, "'recording' must be the first line that is not a comment");
            recording(rest, line);
            return true;
        }
        if (word == "time") {
            const auto t = parse_whole<std::int64_t>(trim(rest));
            if (!t) return error(line, "bad start time " + quoted(trim(rest)) + ": expected a whole number of seconds from 0 up");
            if (s_.start_time) return error(line, "a second start time");
            s_.start_time = *t;
            return true;
        }
        if (word == "end") {
            end(rest, line);
            return true;
        }
        return false;
    }
    bool ended() const { return end_line_ != 0; }
    bool stop() const { return stop_; }
    int end_line() const { return end_line_; }
    void add_to_check(std::string_view raw) {
        check_.add(raw);
        check_.add("\n");
    }
    void error_at(int line, const std::string& what) { s_.errors.push_back(name_ + ":" + std::to_string(line) + ": " + what); }

private:
    bool error(int line, const std::string& what) {
        error_at(line, what);
        return true;
    }

    void recording(std::string_view rest, int line) {
        const std::string_view format_word = next_word(rest);
        const auto format = parse_whole<std::int64_t>(format_word);
        const std::string_view program = next_word(rest);
        const std::string_view made_by = next_word(rest);
        if (!format || program != "pipewell" || made_by.empty() || !trim(rest).empty()) {
            error(line, "bad recording line: expected 'recording FORMAT pipewell VERSION'");
            stop_ = true;
            return;
        }
        if (*format > kRecordingFormat || *format < 1) {
            error(line, "made by a newer pipewell (pipewell " + std::string(made_by) + ", recording format " + std::string(format_word) +
                            "); this one reads format " + std::to_string(kRecordingFormat) + ": play it with that pipewell or a later one");
            stop_ = true;
            return;
        }
        s_.recording = true;
        s_.made_by = std::string(made_by);
        if (!version_.empty() && s_.made_by != version_)
            s_.warnings.push_back(name_ + ":" + std::to_string(line) + ": warning: made by pipewell " + s_.made_by + ", this is " + version_ +
                                  ": it plays, but may not end as it did");
    }

    void end(std::string_view rest, int line) {
        if (end_line_ != 0) {
            error(line, "a second end line");
            return;
        }
        end_line_ = line;
        const auto at = parse_us(next_word(rest));
        std::optional<std::int64_t> status;
        std::optional<std::uint32_t> check;
        if (next_word(rest) == "status") status = parse_whole<std::int64_t>(next_word(rest));
        std::string_view check_word;
        if (next_word(rest) == "check") {
            check_word = next_word(rest);
            std::uint32_t v = 0;
            const auto [p, ec] = std::from_chars(check_word.data(), check_word.data() + check_word.size(), v, 16);
            if (ec == std::errc() && p == check_word.data() + check_word.size() && check_word.size() == 8) check = v;
        }
        if (!at || !status || *status > 255 || !check || !trim(rest).empty()) {
            error(line, "bad end line: expected 'end MOMENTus status N check XXXXXXXX'");
            return;
        }
        if (s_.recording && *check != check_.value()) {
            char want[16];
            std::snprintf(want, sizeof want, "%08x", static_cast<unsigned>(check_.value()));
            error(line, "the recording was changed after it was made (its check is " + std::string(check_word) + ", the lines above give " +
                            want + "); to play it as a script anyway, take away its first line");
            return;
        }
        s_.end_us = *at;
        s_.end_status = static_cast<int>(*status);
    }

    Script& s_;
    const std::string& name_;
    const std::string& version_;
    RecordingCheck check_;
    int end_line_ = 0;
    bool stop_ = false;
};

}  // namespace

bool add_typed_char(char c, std::int64_t tick, std::vector<ScriptEvent>& out, int line) {
    const auto k = us_key_for_char(c);
    const auto shift = set1_from_usb(usb::kLeftShift);
    if (!k || !shift) return false;
    const auto event = [&](std::int64_t t, ScriptEvent::Kind kind, ScanCode key, std::uint8_t ch) {
        ScriptEvent& e = out.emplace_back();
        e.tick = t;
        e.kind = kind;
        e.key = key;
        e.ch = ch;
        e.line = line;
    };
    if (k->shift) event(tick, ScriptEvent::Kind::make, *shift, 0);
    event(tick, ScriptEvent::Kind::make, k->key, static_cast<std::uint8_t>(c));
    event(tick + 1, ScriptEvent::Kind::release, k->key, 0);
    if (k->shift) event(tick + 1, ScriptEvent::Kind::release, *shift, 0);
    return true;
}

Script parse_script(std::istream& in, const std::string& name, const std::string& version) {
    Script script;
    HeaderParser header(script, name, version);
    std::string text;
    int line = 0;
    int last_line = 0;
    bool first = true;
    std::uint64_t last_us = 0;
    int last_us_line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::string_view s = text;
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);  // scripts written on DOS or Windows
        const std::string_view body = trim(s);
        std::string_view first_word = body;
        if (!header.ended() && next_word(first_word) != "end") header.add_to_check(s);
        if (body.empty() || body.front() == '#') continue;
        last_line = line;
        if (header.ended()) {
            script.errors.push_back(name + ":" + std::to_string(line) + ": a line after the end line");
            break;
        }
        const bool was_first = first;
        first = false;
        if (header.take(body, line, was_first)) {
            if (header.stop()) break;
            continue;
        }
        std::vector<ScriptEvent> events;
        LineParser parser(events, line);
        const std::string what = parser.parse(s);
        if (!what.empty()) {
            script.errors.push_back(name + ":" + std::to_string(line) + ": " + what);
            continue;
        }
        if (script.recording) {
            if (!parser.at_us()) {
                script.errors.push_back(name + ":" + std::to_string(line) + ": a recording gives its moments in microseconds ('at 1234us ...')");
                continue;
            }
            if (parser.us() < last_us) {
                script.errors.push_back(name + ":" + std::to_string(line) + ": out of order: " + std::to_string(parser.us()) +
                                        "us comes before " + std::to_string(last_us) + "us of line " + std::to_string(last_us_line));
                continue;
            }
            last_us = parser.us();
            last_us_line = line;
        }
        for (ScriptEvent& e : events) script.events.push_back(std::move(e));
    }
    if (script.recording && !header.ended() && script.errors.empty())
        script.errors.push_back(name + ":" + std::to_string(last_line) +
                                ": the recording stops here without its end line: it was cut short (a full disk, a crash, a copy broken off)");
    // Every event keeps its place among those due at the same moment: the script's order. Moments
    // in ticks and in microseconds are kept apart by the player, so each kind is put in order
    // among its own, in the places its events had (one sort over both would compare what cannot
    // be compared, and leave either kind out of order).
    for (const bool us : {false, true}) {
        std::vector<std::size_t> places;
        std::vector<ScriptEvent> own;
        for (std::size_t i = 0; i < script.events.size(); ++i)
            if (script.events[i].at_us == us) {
                places.push_back(i);
                own.push_back(std::move(script.events[i]));
            }
        std::stable_sort(own.begin(), own.end(),
                         [](const ScriptEvent& a, const ScriptEvent& b) { return a.at_us ? a.us < b.us : a.tick < b.tick; });
        for (std::size_t k = 0; k < places.size(); ++k) script.events[places[k]] = std::move(own[k]);
    }
    return script;
}

std::optional<KeyName> key_name(ScanCode key) {
    static const char* const kNames[] = {"esc", "enter", "backspace", "tab", "space", "left", "right", "up", "down",
                                         "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    const auto named = [&](std::string_view n) -> std::optional<KeyName> {
        const auto k = key_from_name(n);
        if (k && k->key == key) return KeyName{std::string(n), k->ch};
        return std::nullopt;
    };
    for (const char* n : kNames)
        if (auto k = named(n)) return k;
    for (char c = 'a'; c <= 'z'; ++c)
        if (auto k = named(std::string_view(&c, 1))) return k;
    for (char c = '0'; c <= '9'; ++c)
        if (auto k = named(std::string_view(&c, 1))) return k;
    return std::nullopt;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events) {
    for (ScriptEvent& e : events) (e.at_us ? by_us_ : by_tick_).push_back(std::move(e));
}

const ScriptEvent* ScriptPlayer::next_due(std::int64_t ticks, std::uint64_t us) {
    const bool tick_due = next_tick_ < by_tick_.size() && by_tick_[next_tick_].tick <= ticks;
    const bool us_due = next_us_ < by_us_.size() && by_us_[next_us_].us <= us;
    if (tick_due && (!us_due || by_tick_[next_tick_].line <= by_us_[next_us_].line)) return &by_tick_[next_tick_++];
    if (us_due) return &by_us_[next_us_++];
    return nullptr;
}

std::optional<std::uint64_t> ScriptPlayer::next_us() const {
    if (next_us_ < by_us_.size()) return by_us_[next_us_].us;
    return std::nullopt;
}

void ScriptPlayer::fire(const ScriptEvent& e, pc::Machine& m) {
    switch (e.kind) {
    case ScriptEvent::Kind::make: {
        const KeyBytes b = make_bytes(e.key);
        for (std::uint8_t i = 0; i < b.n; ++i) m.push_key_byte(b.bytes[i], i + 1 == b.n ? e.ch : 0);
        break;
    }
    case ScriptEvent::Kind::release: {
        const KeyBytes b = break_bytes(e.key);
        for (std::uint8_t i = 0; i < b.n; ++i) m.push_key_byte(b.bytes[i]);
        break;
    }
    case ScriptEvent::Kind::bytes:
        for (const RawByte& r : e.raw) m.push_key_byte(r.byte, r.ch);
        break;
    case ScriptEvent::Kind::quit:
        m.request_quit();
        break;
    case ScriptEvent::Kind::shot:
        break;
    }
}

}  // namespace host
