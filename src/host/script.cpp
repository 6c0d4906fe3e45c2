/*
 * Turns the text of a script or recording into timed input events and plays them into the emulated
 * machine. read_script_file and the stream form of parse_script gather the bytes, and the string
 * form takes them line by line: HeaderParser gets the first look at a line, LineParser gets what
 * it leaves, and Messages collects what was wrong. The events are then put in order and handed to
 * ScriptPlayer, which keeps tick moments and microsecond moments in two lanes, since neither can
 * be compared with the other. A tap or typed text stays one event until its strokes are due. A
 * caller asks next_due again and again until it gives nothing, and passes what it gets to fire.
 */
#include "host/script.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host/number.hpp"
#include "host/packed.hpp"
#include "host/text_out.hpp"
#include "os/files.hpp"
#include "os/process.hpp"

namespace host {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next word; rest keeps what follows it, starting at the blank after the word.
std::string_view next_word(std::string_view& rest) {
    // At the end of the line both scans stop at once and the word comes back empty. Callers rely
    // on that to tell a missing part from a bad one.
    std::size_t i = 0;
    while (i < rest.size() && is_blank(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !is_blank(rest[j])) ++j;
    std::string_view word = rest.substr(i, j - i);
    // The blank after the word stays in rest on purpose: type_action takes off exactly that one
    // and types any blanks beyond it.
    rest = rest.substr(j);
    return word;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Text from the file goes through printable before it stands in a message, so a stray control byte
// does not reach the terminal as it is.
std::string quoted(std::string_view s) { return "'" + printable(s) + "'"; }

std::optional<std::int64_t> parse_tick(std::string_view word) {
    return parse_whole<std::int64_t>(word, 0, kMaxScriptTick);
}

// Emulated microseconds, as far as a tick count can reach (so that every moment is one the
// machine's BIOS tick count still tells).
inline constexpr std::uint64_t kMaxScriptUs = 39'000'000'000'000'000ull;

std::optional<std::uint64_t> parse_us(std::string_view word) {
    // At least one digit must stand before the suffix, so "us" alone is no moment. "1234us" passes
    // "1234" on to parse_whole.
    if (word.size() < 3 || word.substr(word.size() - 2) != "us") return std::nullopt;
    return parse_whole<std::uint64_t>(word.substr(0, word.size() - 2), 0, kMaxScriptUs);
}

// One or two hex digits and nothing else: "e" gives 14 and "1E" gives 30, while "0x" fails because
// from_chars stops at the x before the end of the word.
std::optional<std::uint8_t> parse_hex_byte(std::string_view s) {
    if (s.empty() || s.size() > 2) return std::nullopt;
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

// Reads one event line. Each action checks its whole line before it calls add, so a line that
// comes back with an error has put nothing into out.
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
        // The suffix decides which clock the line runs on, so microseconds are tried first. With a
        // moment in microseconds tick_ stays 0 and the checks against the last tick are passed
        // over.
        if (const auto us = parse_us(tick_word)) {
            at_us_ = true;
            us_ = *us;
        } else {
            const auto tick = parse_tick(tick_word);
            if (!tick) {
                // A word that ends in "us" but did not parse was meant as a moment, so it gets the
                // message about microseconds and not the one about ticks.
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
        // The reference points into out_ and holds until the next event is added, so callers fill
        // in their fields straight away.
        ScriptEvent& e = out_.emplace_back();
        e.kind = kind;
        e.line = line_;
        e.tick = tick;
        if (at_us_) at_moment(e, tick);
        return e;
    }
    void at_moment(ScriptEvent& e, std::int64_t) const {
        e.at_us = true;
        e.us = us_;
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
        } else if (action == "press") {
            make(tick_, key->key, key->ch);
        } else {
            // The event is stored at its press, but the release comes one tick later and must
            // still be a moment a script can name.
            if (!at_us_ && tick_ + 1 > kMaxScriptTick) return "tap too late: its release falls past the last tick";
            ScriptEvent& e = add(tick_, ScriptEvent::Kind::tap);
            e.key = key->key;
            e.ch = key->ch;
        }
        return {};
    }

    std::string type_action(std::string_view rest) {
        // The text starts after the one blank that ends the word "type", so it may begin with spaces.
        if (!rest.empty()) rest.remove_prefix(1);
        if (rest.empty()) return "type needs text";
        // Checked character by character here because stroke_at later takes for granted that
        // add_typed_char can make strokes of the whole text.
        for (char c : rest) {
            if (!us_key_for_char(c)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                return std::string("cannot type character ") + hex + " (only 0x20 to 0x7E)";
            }
        }
        // A character takes two ticks, down on the first and up on the second. Three characters at
        // tick 10 go down at 10, 12 and 14, and the last comes up at 10 + 2 * 3 - 1 = 15.
        if (!at_us_ && tick_ + 2 * static_cast<std::int64_t>(rest.size()) - 1 > kMaxScriptTick) return "text too long: its last release falls past the last tick";
        // The text travels in the event's file field as one event, however long it is. The player
        // works out its strokes one at a time, so a long line does not become thousands of events
        // in memory.
        add(tick_, ScriptEvent::Kind::type).file = std::string(rest);
        return {};
    }

    std::string bytes_action(std::string_view rest) {
        std::vector<RawByte> raw;
        for (std::string_view word = next_word(rest); !word.empty(); word = next_word(rest)) {
            const std::size_t colon = word.find(':');
            const auto byte = parse_hex_byte(word.substr(0, colon));
            // Without a colon the character is 0. "1E:61" gives byte 0x1E with character 0x61, and
            // "1E:" is refused because its second half is empty.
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
        // Five characters is the shortest name that has something in front of ".png". The
        // comparison is exact, so ".PNG" is refused.
        if (file.size() < 5 || file.substr(file.size() - 4) != ".png") return "shot file " + quoted(file) + " must end in .png";
        // A capture stays in the run's folder, whoever wrote the script, under a name that
        // prints as it is.
        if (file.find_first_of("/\\") != std::string_view::npos || file.front() == '.' || printable(file) != file)
            return "shot file " + quoted(file) + " must be a plain file name (no folder, not starting with '.', no control bytes)";
        add(tick_, ScriptEvent::Kind::shot).file = std::string(file);
        return {};
    }

    std::vector<ScriptEvent>& out_;
    int line_;
    std::int64_t tick_ = 0;
    bool at_us_ = false;
    std::uint64_t us_ = 0;
};


// Messages about a script's lines, the name it is known by in front: the first kMaxErrors
// in full, then how many more there were, so that a file of bad lines is not a flood.
class Messages {
public:
    Messages(Script& s, const std::string& name) : s_(s), name_(printable(name)) {}
    void error(int line, const std::string& what) {
        // With 23 plain bad lines the first 20 are written out and close adds "and 3 more bad
        // lines".
        if (s_.errors.size() < kMaxErrors) s_.errors.push_back(name_ + ":" + std::to_string(line) + ": " + what);
        else ++more_;
    }
    void warning(int line, const std::string& what) { s_.warnings.push_back(name_ + ":" + std::to_string(line) + ": warning: " + what); }
    // Out of order moments: a moment changed in a recording puts every later line out of order,
    // and only the first of them says anything useful.
    void out_of_order(int line, const std::string& what) {
        // Later ones are counted and not written, so they do not use up the room for other errors
        // either.
        if (disorder_++ == 0) error(line, what);
    }
    void close() {
        // The first was reported in full, so the count here is one less: three lines out of order
        // give "2 more lines", two give "1 more line".
        if (disorder_ > 1)
            s_.errors.push_back(name_ + ": " + std::to_string(disorder_ - 1) + " more line" + (disorder_ > 2 ? "s" : "") +
                                " after it out of order too");
        if (more_ > 0) s_.errors.push_back(name_ + ": and " + std::to_string(more_) + " more bad line" + (more_ > 1 ? "s" : ""));
    }
    // Looks at the script's own list, so it also tells whether reading may have stopped early,
    // which HeaderParser::close needs to know.
    bool any() const { return !s_.errors.empty(); }

private:
    static constexpr std::size_t kMaxErrors = 20;
    Script& s_;
    std::string name_;
    std::size_t more_ = 0;
    std::size_t disorder_ = 0;
};

// The lines of a script that are not events: what a recording says about itself.
class HeaderParser {
public:
    HeaderParser(Script& script, Messages& messages, const std::string& version)
        : s_(script), m_(messages), version_(version) {}

    // True when the line was one of these (good or bad).
    bool take(std::string_view body, int line, bool first) {
        std::string_view rest = body;
        const std::string_view word = next_word(rest);
        if (word == "recording") {
            // first stays true through blank lines and comments, so a recording may open with
            // comments. Past that point the line is refused, since lines before it would have been
            // read under the rules for plain scripts.
            if (!first) return error(line, "'recording' must be the first line that is not a comment");
            recording(rest, line, body);
            return true;
        }
        if (word == "time") {
            const auto t = parse_whole<std::int64_t>(trim(rest));
            if (!t) return error(line, "bad start time " + quoted(trim(rest)) + ": expected a whole number of seconds from 0 up");
            if (*t > kLatestStartTime)
                return error(line, "start time " + quoted(trim(rest)) + " is later than the machine can count: at most " +
                                       std::to_string(kLatestStartTime) + " seconds");
            // A second start time is an error even when it names the same second: two such lines
            // leave open which one the run should boot with.
            if (s_.start_time) return error(line, "a second start time");
            s_.start_time = *t;
            return true;
        }
        if (word == "table") {
            table(rest, line);
            return true;
        }
        if (word == "score") {
            const auto n = parse_whole<std::int64_t>(trim(rest), 0);
            if (!n) return error(line, "bad score " + quoted(trim(rest)) + ": expected a whole number from 0 up");
            s_.final_score = *n;
            return true;
        }
        if (word == "end") {
            end(rest, line);
            return true;
        }
        // A later format that this reader may still play: the lines it does not know are its own.
        if (later_ && word != "at") {
            // Warned about once per file, at the first such line. The lines still count towards
            // the check, which is taken over the raw text before take sees it.
            if (!skipped_) m_.warning(line, "a line this pipewell does not know, in a later recording format: skipped, as every such line");
            skipped_ = true;
            return true;
        }
        return false;
    }
    bool ended() const { return end_line_ != 0; }
    bool stop() const { return stop_; }
    void add_to_check(std::string_view raw) {
        // The line end is put back as a bare "\n" whatever the file had, and the caller has
        // already cut a "\r", so a copy with DOS line ends gives the same check.
        check_.add(raw);
        check_.add("\n");
    }

private:
    // Gives back true so that take can report a line and claim it in one statement: a bad header
    // line is still a header line and must not go on to LineParser.
    bool error(int line, const std::string& what) {
        m_.error(line, what);
        return true;
    }

    // The line names the format it was written in and the oldest reader that can play it. For a
    // reader of format 2, "recording 3 pipewell VERSION readers 2" plays with a warning and later_
    // set, while "readers 3" is refused and ends the reading.
    void recording(std::string_view rest, int line, std::string_view body) {
        const std::string_view format_word = next_word(rest);
        const auto format = parse_whole<std::int64_t>(format_word, 1);
        const std::string_view program = next_word(rest);
        const std::string_view made_by = next_word(rest);
        // Format 1 has no readers part, so 1 is taken for it. From format 2 on the part must be
        // there, between 1 and the format itself.
        std::optional<std::int64_t> readers = 1;
        if (format && *format >= 2) {
            readers = next_word(rest) == "readers" ? parse_whole<std::int64_t>(next_word(rest), 1, *format) : std::nullopt;
        }
        if (!format || !readers || program != "pipewell" || made_by.empty() || !trim(rest).empty()) {
            error(line, "bad recording line: expected 'recording FORMAT pipewell VERSION readers OLDEST'");
            // Without a usable format line the rest cannot be judged, so reading ends here.
            // s_.recording is still false, which keeps close from also complaining of a missing
            // end line.
            stop_ = true;
            return;
        }
        const std::string by = printable(made_by);
        if (*readers > kRecordingFormat) {
            error(line, "made by a newer pipewell (pipewell " + by + ", recording format " + std::string(format_word) +
                            ", which needs a reader of format " + std::to_string(*readers) + " or later); this one reads format " +
                            std::to_string(kRecordingFormat) + ": play it with pipewell " + by + " or a later one");
            stop_ = true;
            return;
        }
        s_.recording = true;
        s_.made_by = std::string(made_by);
        recording_line_ = line;
        recording_text_ = printable(body);
        later_ = *format > kRecordingFormat;
        if (later_)
            m_.warning(line, "recording format " + std::string(format_word) + " of pipewell " + by + ", later than this one's " +
                                 std::to_string(kRecordingFormat) + ": it plays, with what this pipewell knows of it");
        if (*format < 2) format1_line_ = line;
        // An empty version turns the comparison off. A different version is a warning and no
        // error, because the events themselves can still be played.
        if (!version_.empty() && s_.made_by != version_)
            m_.warning(line, "made by pipewell " + by + ", this is " + version_ + ": it plays, but may not end as it did");
    }

    void table(std::string_view rest, int line) {
        if (s_.table.known) {
            error(line, "a second table line");
            return;
        }
        const std::string_view first = next_word(rest);
        if (first == "none" && trim(rest).empty()) {
            // "none" is knowledge too: known tells a recording that began without a table from one
            // that says nothing of it, and close warns about the latter in format 1.
            s_.table.known = true;
            return;
        }
        const auto n = parse_whole<std::size_t>(first, 0, kMaxTableBytes);
        const std::string_view packed = next_word(rest);
        const auto bytes = n && trim(rest).empty() ? unpack(packed, kMaxTableBytes) : std::nullopt;
        // The byte count is written beside the packed data so that data which unpacks to a
        // different length is caught here and not taken for a table.
        if (!bytes || bytes->size() != *n) {
            error(line, "bad table line: expected 'table none' or 'table BYTES PACKED', the packed bytes whole");
            return;
        }
        s_.table.known = true;
        s_.table.bytes = *bytes;
    }

    void end(std::string_view rest, int line) {
        if (end_line_ != 0) {
            error(line, "a second end line");
            return;
        }
        // Set before the line is checked, so that even a bad end line counts as the end: close
        // then does not call the recording cut short, and a line after it is still reported.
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
            // Exactly eight hex digits, with leading zeros written out: a shorter value would be
            // the sign of a line cut or edited.
            if (ec == std::errc() && p == check_word.data() + check_word.size() && check_word.size() == 8) check = v;
        }
        if (!at || !status || *status > 255 || !check || !trim(rest).empty()) {
            error(line, "bad end line: expected 'end MOMENTus status N check XXXXXXXX'");
            return;
        }
        // Holds for recordings alone. A plain script may carry an end line whose check does not
        // match, which is why taking away the recording line, as the message says, lets an edited
        // file play.
        if (s_.recording && *check != check_.value()) {
            char want[16];
            std::snprintf(want, sizeof want, "%08x", static_cast<unsigned>(check_.value()));
            error(line, "the recording was changed after it was made (its check is " + printable(check_word) + ", the lines above give " +
                            want + "); to play it as a script anyway, take away line " + std::to_string(recording_line_) + ", '" +
                            recording_text_ + "'");
            return;
        }
        s_.end_us = *at;
        s_.end_status = static_cast<int>(*status);
    }

public:
    // After the last line: what the recording as a whole lacks.
    void close(int last_line) {
        // Said when nothing else is wrong: after an error the reading may have stopped early, and
        // then a missing end line says nothing about the file.
        if (s_.recording && !ended() && !m_.any())
            m_.error(last_line, "the recording stops here without its end line: it was cut short (a full disk, a crash, a copy broken off)");
        if (s_.recording && format1_line_ != 0 && !s_.table.known)
            m_.warning(format1_line_, "a recording of format 1 does not hold the score table its game started with: it plays with the "
                                      "table where it runs, and may not end as it did");
    }

private:
    Script& s_;
    Messages& m_;
    const std::string& version_;
    RecordingCheck check_;
    int end_line_ = 0;
    int recording_line_ = 0;
    int format1_line_ = 0;
    std::string recording_text_;
    bool stop_ = false;
    bool later_ = false;
    bool skipped_ = false;
};

// Every event keeps its place among those due at the same moment: the script's order. Moments
// in ticks and in microseconds are kept apart by the player, so each kind is put in order among
// its own, in the places its events had (one sort over both would compare what cannot be
// compared, and leave either kind out of order).
void sort_in_places(std::vector<ScriptEvent>& events) {
    // A recording's moments come in order already (the reader refuses them otherwise): nothing
    // to move, and no second copy of them held.
    const auto in_order = [](const ScriptEvent& a, const ScriptEvent& b) {
        // True for a neighbouring pair of one kind whose second event is due before its first, so
        // adjacent_find reaching the end means that no such pair stands side by side.
        return a.at_us == b.at_us && (a.at_us ? b.us < a.us : b.tick < a.tick);
    };
    // Neighbours of different kinds pass the first test, so it proves order only when the second
    // finds a single kind. An empty list passes both, and front() is not reached for it.
    if (std::adjacent_find(events.begin(), events.end(), in_order) == events.end() &&
        std::none_of(events.begin(), events.end(), [&](const ScriptEvent& e) { return e.at_us != events.front().at_us; }))
        return;
    for (const bool us : {false, true}) {
        std::vector<std::size_t> places;
        std::vector<ScriptEvent> own;
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].at_us == us) {
                places.push_back(i);
                own.push_back(std::move(events[i]));
            }
        // Stable, so events at one moment keep the script's order. Tick 9, 50us, tick 3 becomes
        // tick 3, 50us, tick 9: the ticks change places between themselves and the microsecond
        // event stays in the middle.
        std::stable_sort(own.begin(), own.end(),
                         [](const ScriptEvent& a, const ScriptEvent& b) { return a.at_us ? a.us < b.us : a.tick < b.tick; });
        for (std::size_t k = 0; k < places.size(); ++k) events[places[k]] = std::move(own[k]);
    }
}

// What a recording's first line says, as the recorder writes it: a file that has it and nothing
// after was cut short before it said anything.
constexpr std::string_view kRecordingComment = "# pipewell recording";

}  // namespace

// Adds the strokes of one character, or gives false and adds nothing where the US keyboard has no
// key for it. 'A' at tick 10 gives Shift down and the key down at 10, then the key up and Shift up
// at 11; 'a' gives the middle two. Shift goes around the key so that it is held when the key's
// byte arrives. stroke_at counts on this order and on there being four strokes or two.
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

Script parse_script(std::string_view text, const std::string& name, const std::string& version) {
    Script script;
    Messages messages(script, name);
    if (text.size() > kMaxScriptBytes) {
        messages.error(0, "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB, the most a script or recording may be");
        return script;
    }
    HeaderParser header(script, messages, version);
    // One event a line at most, held once.
    script.events.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    int line = 0;
    int last_line = 0;
    bool first = true;
    bool recording_comment = false;
    std::uint64_t last_us = 0;
    int last_us_line = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view s = text.substr(0, nl);
        // A last line without a line end takes the rest of the text. A text that does end in "\n"
        // leaves nothing over, so no empty line is counted after it.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++line;
        if (s.size() > kMaxScriptLine) {
            messages.error(line, "a line longer than " + std::to_string(kMaxScriptLine) + " bytes, the most one line may be");
            break;
        }
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);  // scripts written on DOS or Windows
        const std::string_view body = trim(s);
        std::string_view first_word = body;
        // Comments and blank lines are part of the check as well, and the end line is not, since
        // it carries the check. This has to come before the lines that skip comments.
        if (!header.ended() && next_word(first_word) != "end") header.add_to_check(s);
        if (first && body.substr(0, kRecordingComment.size()) == kRecordingComment) recording_comment = true;
        if (body.empty() || body.front() == '#') continue;
        // The recorder ends every line it writes: a recording's last line without its line end
        // was cut in the middle, whatever is left of it. A script written by hand may end anyhow.
        if (nl == std::string_view::npos && !header.ended() && (script.recording || (first && recording_comment && body.substr(0, 9) == "recording"))) {
            messages.error(line, "the recording stops in the middle of this line: it was cut short (a full disk, a crash, a copy broken off)");
            break;
        }
        last_line = line;
        if (header.ended()) {
            messages.error(line, "a line after the end line");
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
        // Takes s and not the trimmed body: blanks at the end of a type line are part of the text
        // to be typed.
        const std::string what = parser.parse(s);
        if (!what.empty()) {
            messages.error(line, what);
            continue;
        }
        if (script.recording) {
            if (!parser.at_us()) {
                messages.error(line, "a recording gives its moments in microseconds ('at 1234us ...')");
                continue;
            }
            // Equal moments are in order, as several bytes may arrive in the same microsecond. A
            // line refused here does not move last_us, so the lines after it are measured against
            // the last good one.
            if (parser.us() < last_us) {
                messages.out_of_order(line, "out of order: " + std::to_string(parser.us()) + "us comes before " + std::to_string(last_us) +
                                                "us of line " + std::to_string(last_us_line));
                continue;
            }
            last_us = parser.us();
            last_us_line = line;
        }
        for (ScriptEvent& e : events) script.events.push_back(std::move(e));
    }
    if (first && recording_comment)
        messages.error(line, "the recording stops before its format line: it was cut short (a full disk, a crash, a copy broken off)");
    // The header may still report something of its own, so the closing counts of Messages are
    // written after it.
    header.close(last_line);
    messages.close();
    sort_in_places(script.events);
    return script;
}

namespace {

// At most limit + 1 bytes of a stream: enough to know it is too large.
std::string read_bounded(std::istream& in, std::size_t limit) {
    std::string out;
    char buf[65536];
    // A short last read sets the stream's fail state but still delivers bytes, so gcount decides
    // whether there is something to append, and the state is looked at after that.
    while (out.size() <= limit && in.read(buf, sizeof buf).gcount() > 0) {
        out.append(buf, static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    // One byte over the limit is kept, which is what makes parse_script refuse the text as too
    // large and not play a shortened one.
    if (out.size() > limit + 1) out.resize(limit + 1);
    return out;
}

}  // namespace

Script parse_script(std::istream& in, const std::string& name, const std::string& version) {
    return parse_script(read_bounded(in, kMaxScriptBytes), name, version);
}

// Opens path but speaks of the file as name. A file that cannot be read gives a Script with no
// events and one error, the same shape parse_script uses, so callers have one place to look.
Script read_script_file(const std::string& path, const std::string& name, const std::string& version) {
    Script failed;
    const auto refuse = [&](const std::string& why) {
        failed.errors.push_back("cannot read " + printable(name) + ": " + why);
        return failed;
    };
#ifdef _WIN32
    // No FIFO to wait on there: the file by its UTF-16 name, a folder refused as everywhere.
    std::error_code ec;
    if (std::filesystem::is_directory(os::path_of(path), ec)) return refuse("a folder, not a file");
    std::FILE* f = ::_wfopen(os::path_of(path).c_str(), L"rb");
    if (f == nullptr) return refuse(std::strerror(errno));
    std::string text;
    char buf[65536];
    for (std::size_t n; text.size() <= kMaxScriptBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    // fread gives 0 both at the end and on a failure. Without this test a file that broke off in
    // the middle would be parsed as if it were whole.
    const bool broken = std::ferror(f) != 0;
    std::fclose(f);
    if (broken) return refuse(std::strerror(EIO));
#else
    // Opened without waiting for a writer; a pipe or device is then read as far as the limit.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(std::strerror(errno));
    // Closes the descriptor on each way out below. The refusals build their text from errno first,
    // before the closer runs and could change it.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0) return refuse(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refuse("a folder, not a file");
    // Spares reading a file that is plainly too large. The size says nothing useful for a pipe, so
    // the same limit is tested again on the bytes that were really read.
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxScriptBytes)
        return refuse("larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB, the most a script or recording may be");
    const int flags = ::fcntl(fd, F_GETFL);
    // The flag was wanted for the open alone. Left on, a read from a pipe whose writer is slow
    // would fail with EAGAIN and not wait for the data.
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string text;
    char buf[65536];
    while (text.size() <= kMaxScriptBytes) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before it brought anything: try again, it is not a failure
        // of the file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(std::strerror(errno));
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
#endif
    if (text.size() > kMaxScriptBytes)
        return refuse("larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB, the most a script or recording may be");
    return parse_script(text, name, version);
}

// Compares the way a run ended with what the end line recorded. Empty when both agree or when the
// script has no end line to compare with; otherwise a warning, in which who stands for what did
// the playing.
std::string ended_elsewhere(const Script& s, std::uint64_t end_us, int status, const char* who) {
    if (!s.end_us || !s.end_status || (end_us == *s.end_us && status == *s.end_status)) return {};
    return "warning: the recording ended at " + std::to_string(*s.end_us) + "us with status " + std::to_string(*s.end_status) + ", this " +
           who + " at " + std::to_string(end_us) + "us with status " + std::to_string(status);
}

// The reverse of key_from_name, found by asking it about the names one after another, so the two
// cannot drift apart. The first name that gives this key wins; a key none of them gives has no
// name.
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

namespace {

// A tap makes two key strokes, its make and its release a tick later; a typed text four parts a
// character, two ticks apart: Shift down, the key down, the key up and Shift up a tick later, the
// Shift parts empty where the character needs none. Every other event is its own one stroke.
constexpr std::uint32_t kPartsPerChar = 4;

// Counts the empty parts too, so that part / 4 is the character and part % 4 its place in it: "Hi"
// has 8 parts, though the 'i' fills just two of its four.
std::uint32_t parts_of(const ScriptEvent& e) {
    if (e.kind == ScriptEvent::Kind::tap) return 2;
    if (e.kind == ScriptEvent::Kind::type) return static_cast<std::uint32_t>(e.file.size()) * kPartsPerChar;
    return 1;
}

bool single(const ScriptEvent& e) { return e.kind != ScriptEvent::Kind::tap && e.kind != ScriptEvent::Kind::type; }

// Part `part` of e as the stroke it makes, at its own moment; nothing for an empty part.
std::optional<ScriptEvent> stroke_at(const ScriptEvent& e, std::uint32_t part) {
    ScriptEvent s;
    std::int64_t offset = 0;
    if (e.kind == ScriptEvent::Kind::tap) {
        s = e;
        s.kind = part == 0 ? ScriptEvent::Kind::make : ScriptEvent::Kind::release;
        if (part != 0) s.ch = 0;
        offset = part == 0 ? 0 : 1;
    } else if (e.kind == ScriptEvent::Kind::type) {
        const std::size_t k = part / kPartsPerChar;
        const std::uint32_t p = part % kPartsPerChar;
        std::vector<ScriptEvent> strokes;
        // Made for tick 0, so the strokes carry 0 or 1 as their own offset. In "aB" at tick 10 the
        // 'B' is character 1: its parts 4 to 7 fall at ticks 12, 12, 13 and 13.
        add_typed_char(e.file[k], 0, strokes, e.line);
        const std::uint32_t first = strokes.size() == 4 ? 0 : 1;  // no Shift: parts 1 and 2 alone
        // The first half must come first: the numbers are unsigned, and p - first would wrap round
        // for part 0 of a character without Shift.
        if (p < first || p - first >= strokes.size()) return std::nullopt;
        s = std::move(strokes[p - first]);
        offset = static_cast<std::int64_t>(2 * k) + s.tick;
    } else {
        return e;
    }
    s.at_us = e.at_us;
    s.line = e.line;
    s.file.clear();
    s.tick = e.at_us ? 0 : e.tick + offset;
    // Offsets are counted in ticks on both clocks. Here they become microseconds, with the start
    // of tick 1 taken as the length of a tick.
    s.us = e.at_us ? e.us + static_cast<std::uint64_t>(offset) * pc::tick_start_us(1) : 0;
    return s;
}

std::uint64_t moment_of(const ScriptEvent& e) { return e.at_us ? e.us : static_cast<std::uint64_t>(e.tick); }

}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events) {
    // A recording's events are all of one kind: taken over whole, not copied.
    const auto kind = [](const ScriptEvent& e) { return e.at_us; };
    if (!events.empty() && std::all_of(events.begin(), events.end(), [&](const ScriptEvent& e) { return kind(e) == kind(events.front()); })) {
        (events.front().at_us ? us_ : ticks_).take_all(std::move(events));
        return;
    }
    for (ScriptEvent& e : events) (e.at_us ? us_ : ticks_).add(std::move(e));
}

// Puts the event's next stroke that is not empty, from part `from` on, into the heap. An event has
// at most one stroke there at a time, so a long text costs one entry, and an event with no strokes
// left simply drops out.
void ScriptPlayer::Lane::begin(std::size_t event, std::uint32_t from) {
    const ScriptEvent& e = events_[event];
    for (std::uint32_t part = from; part < parts_of(e); ++part) {
        const auto s = stroke_at(e, part);
        if (!s) continue;
        begun_.push_back(Stroke{moment_of(*s), e.line, event, part});
        // std::greater turns the heap over, so that its front is the smallest stroke and not the
        // largest. The same comparison must be used at pop_heap.
        std::push_heap(begun_.begin(), begun_.end(), std::greater<>());
        return;
    }
}

// Lets events overlap: with "ab" typed from tick 10 and a press at tick 11, the press goes in
// before the 'b' goes down at 12. It stops at the first event that is too late, so events_ has to
// be in order of moment.
void ScriptPlayer::Lane::begin_due() {
    // Every event whose first stroke does not come after the earliest one begun is begun too, so
    // the heap's top is the earliest stroke of all.
    while (next_ < events_.size()) {
        const ScriptEvent& e = events_[next_];
        if (!begun_.empty() && Stroke{moment_of(e), e.line, next_, 0} > begun_.front()) return;
        begin(next_++, 0);
    }
}

// Gives the earliest stroke if it is due by now, without using it up. The pointer leads into
// events_, or to stroke_ for a part of a tap or text, and the next peek may overwrite stroke_.
const ScriptEvent* ScriptPlayer::Lane::peek(std::uint64_t now) {
    begin_due();
    if (begun_.empty() || begun_.front().when > now) return nullptr;
    const Stroke& top = begun_.front();
    const ScriptEvent& e = events_[top.event];
    if (single(e)) return &e;
    // Dereferenced without a test because begin puts no empty part into the heap.
    stroke_ = *stroke_at(e, top.part);
    return &stroke_;
}

// Uses up the stroke peek has just shown, so the heap must not be empty. The event's next part
// then takes its place; it is due at the same moment or later, so nothing is put in behind what
// was already given out.
void ScriptPlayer::Lane::take() {
    std::pop_heap(begun_.begin(), begun_.end(), std::greater<>());
    const Stroke done = begun_.back();
    begun_.pop_back();
    begin(done.event, done.part + 1);
}

// Begins nothing, so the earliest stroke may still belong to an event that is not in the heap yet:
// both the heap's front and the next waiting event are looked at.
std::optional<std::uint64_t> ScriptPlayer::Lane::next_moment() const {
    std::optional<std::uint64_t> m;
    if (!begun_.empty()) m = begun_.front().when;
    if (next_ < events_.size()) {
        const std::uint64_t first = moment_of(events_[next_]);
        if (!m || first < *m) m = first;
    }
    return m;
}

// Gives one due stroke per call, and null when neither clock has one. When both do, the earlier
// script line goes first and the other stroke stays for the next call. The pointer outlives take,
// which touches neither events_ nor stroke_, but should be used before the next call.
const ScriptEvent* ScriptPlayer::next_due(std::int64_t ticks, std::uint64_t us) {
    const ScriptEvent* t = ticks_.peek(ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks));
    const ScriptEvent* u = us_.peek(us);
    if (t != nullptr && (u == nullptr || t->line <= u->line)) {
        ticks_.take();
        return t;
    }
    if (u != nullptr) {
        us_.take();
        return u;
    }
    return nullptr;
}

// Speaks for the microsecond lane alone: a script timed in ticks gives nothing here even while it
// has events left.
std::optional<std::uint64_t> ScriptPlayer::next_us() const { return us_.next_moment(); }

// Writes out the strokes a list of events would play, by running a player with a clock at the end
// of time so that everything is due. Strokes in ticks come first, then those in microseconds, each
// lane in its own order; the two are not merged.
std::vector<ScriptEvent> ScriptPlayer::expanded(const std::vector<ScriptEvent>& events) {
    ScriptPlayer p(events);
    std::vector<ScriptEvent> out;
    for (Lane* lane : {&p.ticks_, &p.us_})
        while (const ScriptEvent* e = lane->peek(std::numeric_limits<std::uint64_t>::max())) {
            // Copied before take and the next peek, because the pointer may lead to the lane's one
            // stroke_.
            out.push_back(*e);
            lane->take();
        }
    return out;
}

void ScriptPlayer::fire(const ScriptEvent& e, pc::Machine& m) {
    switch (e.kind) {
    case ScriptEvent::Kind::make: {
        const KeyBytes b = make_bytes(e.key);
        // The character goes with the last byte of the key and the bytes before it carry 0, so a
        // key of several bytes delivers its character once.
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
    // Nothing goes to the machine for a shot: the event has already reached the caller through
    // next_due.
    case ScriptEvent::Kind::shot:
    case ScriptEvent::Kind::tap:   // made into its strokes before they fire
    case ScriptEvent::Kind::type:
        break;
    }
}

}  // namespace host
