// Reading replay scripts: what each line turns into, the order events fire in, and the lines that
// are refused with their line number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "host/script.hpp"
#include "host/recorder.hpp"

namespace {

using host::ScriptEvent;
using Kind = ScriptEvent::Kind;

// Reads a script from memory through the stream reader. The name "s.txt" is only what the messages
// call the file, so the tests that check a message look for "s.txt:LINE: " at its start.
host::Script parse(const std::string& text) {
    std::istringstream in(text);
    return host::parse_script(in, "s.txt");
}

// One event written compactly: tick, kind, key code (with 0x100 for an extended key), ch.
struct Ev {
    // The defaults let a want entry leave out what its kind does not use. A shot or quit gives no
    // key, and expect_events compares key and ch for make and release alone, while file is
    // compared for each event and so must stay empty for the kinds without one.
    std::int64_t tick;
    Kind kind;
    int key = 0;
    int ch = 0;
    std::string file = {};
};

// The events as the player fires them, each key stroke of a tap or typed text on its own.
void expect_events(const host::Script& s, const std::vector<Ev>& want) {
    // The message after << is built only when the assertion fails, so front() is not called on an
    // empty list. A failed ASSERT leaves this helper alone, not the test that called it.
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    const std::vector<ScriptEvent> events = host::ScriptPlayer::expanded(s.events);
    // The sizes have to agree before the loop, which indexes events by the positions of want.
    ASSERT_EQ(events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const ScriptEvent& e = events[i];
        EXPECT_EQ(e.tick, want[i].tick);
        EXPECT_EQ(e.kind, want[i].kind);
        if (e.kind == Kind::make || e.kind == Kind::release) {
            // The extended flag is folded in as bit 8, so one number tells the grey keys from the
            // keypad: Left is code 0x4B with the flag set and is written 0x14B, while a plain 0x4B
            // would not match.
            EXPECT_EQ(e.key.code | (e.key.extended ? 0x100 : 0), want[i].key);
            EXPECT_EQ(e.ch, want[i].ch);
        }
        EXPECT_EQ(e.file, want[i].file);
    }
}

TEST(Script, EachActionBecomesItsEvents) {
    // Also covers what a line may carry without harm: a comment, an empty line, blanks before and
    // after, and a DOS line end. The tap at 20 gives two events, its release one tick later at 21
    // and without a character.
    expect_events(parse("# a game\n"
                        "\n"
                        "at 10 press left\n"
                        "  at 12 release left   \n"
                        "at 20 tap a\n"
                        "at 30 shot one.png\n"
                        "at 40 quit\r\n"),
                  {{10, Kind::make, 0x14B},
                   {12, Kind::release, 0x14B},
                   {20, Kind::make, 0x1E, 'a'},
                   {21, Kind::release, 0x1E},
                   {30, Kind::shot, 0, 0, "one.png"},
                   {40, Kind::quit}});
}

TEST(Script, TypeTapsTwoTicksApartWithShiftAroundCapitals) {
    // Each character takes two ticks, so the three start at 5, 7 and 9. Shift goes down before its
    // key within the same tick and comes up after it on the next, and it is let go at 8 and
    // pressed again at 9 although both B and ! need it.
    expect_events(parse("at 5 type aB!\n"),
                  {{5, Kind::make, 0x1E, 'a'},
                   {6, Kind::release, 0x1E},
                   {7, Kind::make, 0x2A, 0},
                   {7, Kind::make, 0x30, 'B'},
                   {8, Kind::release, 0x30},
                   {8, Kind::release, 0x2A},
                   {9, Kind::make, 0x2A, 0},
                   {9, Kind::make, 0x02, '!'},
                   {10, Kind::release, 0x02},
                   {10, Kind::release, 0x2A}});
}

TEST(Script, TypeTakesTheRestOfTheLineAfterOneBlank) {
    // The first blank after "type" only separates. The second one and the blank before the line
    // end are typed, so the text is three characters long and its strokes start at 0, 2 and 4.
    expect_events(parse("at 0 type  x \n"),
                  {{0, Kind::make, 0x39, ' '}, {1, Kind::release, 0x39},
                   {2, Kind::make, 0x2D, 'x'}, {3, Kind::release, 0x2D},
                   {4, Kind::make, 0x39, ' '}, {5, Kind::release, 0x39}});
}

TEST(Script, EventsFireByTickAndInScriptOrderWithinATick) {
    // A tap's release lands on the next tick, among the events given there, after those written
    // before it; later lines with earlier ticks still fire first.
    expect_events(parse("at 9 tap esc\n"
                        "at 10 press up\n"
                        "at 10 shot a.png\n"
                        "at 3 press down\n"),
                  {{3, Kind::make, 0x150},
                   {9, Kind::make, 0x01},
                   {10, Kind::release, 0x01},
                   {10, Kind::make, 0x148},
                   {10, Kind::shot, 0, 0, "a.png"}});
}

// A script that gives some moments in ticks and some in microseconds: each kind comes out in
// time order among its own, whatever lies between them.
TEST(Script, MomentsOfBothKindsEachComeInOrder) {
    // Written backwards, the two kinds taking turns, enough of them for a sort's merging to matter.
    std::string text;
    // Odd i gives microseconds falling from 1990 to 1610, even i gives ticks falling from 60 to
    // 22, so both kinds have to be turned round completely, and neighbouring lines are never of
    // the same kind.
    for (int i = 0; i < 40; ++i)
        text += i % 2 != 0 ? "at " + std::to_string(2000 - 10 * i) + "us press b\n" : "at " + std::to_string(60 - i) + " press a\n";
    const host::Script s = parse(text);
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    std::vector<std::int64_t> ticks;
    std::vector<std::uint64_t> us;
    for (const auto& e : s.events) {
        // at_us says which of the two moments of an event counts. The events are taken straight
        // from the parser, without expanded(), so the order checked below is the parser's own.
        if (e.at_us) us.push_back(e.us);
        else ticks.push_back(e.tick);
    }
    // Counted first, because is_sorted also holds for an empty or shortened list and would hide
    // lost events.
    ASSERT_EQ(ticks.size(), 20u);
    ASSERT_EQ(us.size(), 20u);
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
    EXPECT_TRUE(std::is_sorted(us.begin(), us.end()));
}

TEST(Script, BadLinesAreReportedWithTheirNumbers) {
    // The late cases turn on the largest tick, 2147483647. A tap there would need its release at
    // 2147483648. The typed text has 19 characters, so from 2147483630 its last key goes down 36
    // ticks later and comes up at 2147483667, past the end, though its first strokes would still
    // fit.
    const struct {
        const char* line;
        const char* what;  // a part of the message
    } cases[] = {
        {"tap a", "expected 'at TICK ACTION'"},
        {"at", "missing tick"},
        {"at x tap a", "bad tick 'x'"},
        {"at -1 tap a", "bad tick '-1'"},
        {"at +1 tap a", "bad tick '+1'"},
        {"at 1.5 tap a", "bad tick '1.5'"},
        {"at 2147483648 tap a", "bad tick"},
        {"at 99999999999999999999 tap a", "bad tick"},
        {"at 5", "missing action"},
        {"at 5 hit a", "unknown action 'hit'"},
        {"at 5 press", "press needs a key"},
        {"at 5 tap shift", "unknown key 'shift'"},
        {"at 5 release A", "unknown key 'A'"},
        {"at 5 tap a b", "unexpected 'b'"},
        {"at 5 tap a # comment", "unexpected"},
        {"at 5 type", "type needs text"},
        {"at 5 type ", "type needs text"},
        {"at 5 type tab\there", "cannot type character 0x09"},
        {"at 5 type caf\xC3\xA9", "cannot type character 0xC3"},
        {"at 5 shot", "shot needs a file name"},
        {"at 5 shot picture.bmp", "must end in .png"},
        {"at 5 shot .png", "must end in .png"},
        {"at 5 shot ../outside.png", "must be a plain file name"},
        {"at 5 shot sub/in.png", "must be a plain file name"},
        {"at 5 shot /tmp/x.png", "must be a plain file name"},
        {"at 5 shot ..png", "must be a plain file name"},
        {"at 5 shot .hidden.png", "must be a plain file name"},
        {"at 5 shot back\\slash.png", "must be a plain file name"},
        {"at 5 quit now", "unexpected 'now' after quit"},
        {"at 2147483647 tap a", "tap too late"},
        {"at 2147483630 type a long line of text", "text too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const host::Script s = parse(std::string("# first\nat 1 tap a\n\n") + c.line + "\nat 9 quit\n");
        ASSERT_EQ(s.errors.size(), 1u);
        // rfind with position 0 tries the match at the very start only, which makes this a test
        // for the prefix.
        EXPECT_EQ(s.errors[0].rfind("s.txt:4: ", 0), 0u) << s.errors[0];
        EXPECT_NE(s.errors[0].find(c.what), std::string::npos) << s.errors[0];
    }
}

TEST(Script, EveryBadLineIsReported) {
    // The good line between the two bad ones shows that reading goes on after an error and that
    // the count of lines stays right.
    const host::Script s = parse("at 1 tap a\nat x tap a\nat 2 tap a\nwhat\n");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].rfind("s.txt:2: ", 0), 0u);
    EXPECT_EQ(s.errors[1].rfind("s.txt:4: ", 0), 0u);
}

TEST(Script, MomentsInMicrosecondsAndRawBytes) {
    const host::Script s = parse("at 1000us press left\n"
                                 "at 1000us bytes e0 4B 1e:61\n"
                                 "at 999us tap up\n"
                                 "at 20 tap a\n");
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    const std::vector<ScriptEvent> fired = host::ScriptPlayer::expanded(s.events);
    // Two lines give one event each and the two taps give two each. The last tap is in ticks, so
    // four of the six are in microseconds.
    ASSERT_EQ(fired.size(), 6u);
    // Moments in microseconds keep their own order, the script's among equals; a tap's release
    // comes a tick's worth of microseconds later.
    std::vector<std::pair<std::uint64_t, Kind>> us;
    for (const ScriptEvent& e : fired)
        if (e.at_us) us.emplace_back(e.us, e.kind);
    // The tap is written third but its press comes first, at 999. The two events at 1000 keep the
    // order of their lines, and the release falls at 999 + 54926 = 55925, behind both.
    const std::vector<std::pair<std::uint64_t, Kind>> want = {
        {999, Kind::make}, {1000, Kind::make}, {1000, Kind::bytes}, {999 + 54926, Kind::release}};
    EXPECT_EQ(us, want);
    const ScriptEvent& raw = *std::find_if(s.events.begin(), s.events.end(), [](const ScriptEvent& e) { return e.kind == Kind::bytes; });
    // Raw bytes are written in hex in either case, and a colon adds the character that goes with a
    // byte: 1e:61 is byte 0x1E with character 0x61, 'a'. All three stay together in one event.
    ASSERT_EQ(raw.raw.size(), 3u);
    EXPECT_EQ(raw.raw[0].byte, 0xE0);
    EXPECT_EQ(raw.raw[1].byte, 0x4B);
    EXPECT_EQ(raw.raw[2].byte, 0x1E);
    EXPECT_EQ(raw.raw[2].ch, 'a');
    const std::vector<ScriptEvent> typed = host::ScriptPlayer::expanded(parse("at 100us type A\n").events);
    ASSERT_EQ(typed.size(), 4u);  // Shift and A down, A and Shift up a tick later
    for (const ScriptEvent& e : typed) {
        EXPECT_TRUE(e.at_us);
        // Taps and typed text given in microseconds are spread by the same step as above, so both
        // presses share 100 and both releases share 55026.
        EXPECT_EQ(e.us, e.kind == Kind::make ? 100u : 100u + 54926u);
    }
    // In turn: no byte at all, three digits, digits that are not hex, a colon without its
    // character, an unknown unit, and a unit without a number.
    for (const char* bad : {"at 5us bytes", "at 5us bytes 123", "at 5us bytes zz", "at 5us bytes 1e:", "at 5xus tap a", "at us tap a"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parse(std::string(bad) + "\n").errors.size(), 1u);
    }
}

// A recording around `body`: its head, and an end line whose check fits everything before it.
std::string recording(const std::string& body, const std::string& head = "recording 2 pipewell 1.0 readers 2\ntime 77\n") {
    const std::string before = "# made by a test\n" + head + body;
    host::RecordingCheck check;
    check.add(before);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(check.value()));
    return before + "end 9000us status 1 check " + hex + "\n";
}

// version stands for the program doing the reading. It is set against the version named in the
// recording's own line, and a difference brings a warning. Messages from here name the file
// "r.txt".
host::Script parse_as(const std::string& text, const std::string& version) {
    std::istringstream in(text);
    return host::parse_script(in, "r.txt", version);
}

TEST(Script, ARecordingSaysWhoMadeItWhenItStartedAndHowItEnded) {
    const std::string body = "at 250us press enter\nat 1250us release enter\n";
    const host::Script s = parse_as(recording(body), "1.0");
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    EXPECT_TRUE(s.recording);
    EXPECT_EQ(s.made_by, "1.0");
    EXPECT_EQ(s.start_time, 77);
    EXPECT_EQ(s.end_us, 9000u);
    EXPECT_EQ(s.end_status, 1);
    EXPECT_TRUE(s.warnings.empty());
    EXPECT_EQ(s.events.size(), 2u);
    // Written with DOS line ends it is the same recording.
    std::string crlf;
    // The check in the end line was taken over the text with plain line ends, so this passes only
    // if the added \r does not count as a change.
    for (char c : recording(body)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(parse_as(crlf, "1.0").errors.empty());
    // Made by another version: it plays, with a warning naming the line.
    const host::Script other = parse_as(recording(body), "1.1");
    EXPECT_TRUE(other.errors.empty());
    ASSERT_EQ(other.warnings.size(), 1u);
    EXPECT_EQ(other.warnings[0], "r.txt:2: warning: made by pipewell 1.0, this is 1.1: it plays, but may not end as it did");
}

TEST(Script, ABadRecordingIsRefusedNamingTheLine) {
    // Its lines are 1 the comment, 2 the format, 3 the time, 4 the press, 5 the release and 6 the
    // end line. The cases below cut and change this text and expect those numbers.
    const std::string good = recording("at 250us press enter\nat 1250us release enter\n");
    std::string edited = good;
    // The new text is also 11 characters long and still a good line, so nothing but the check in
    // the end line can tell that it was changed.
    edited.replace(edited.find("press enter"), 11, "press esc  ");
    const struct {
        const char* name;
        std::string text;
        int line;
        const char* what;
    } cases[] = {
        {"cut short", good.substr(0, good.find("at 1250us")), 4, "without its end line"},
        {"cut in a line", good.substr(0, good.find("us release")), 5, "stops in the middle of this line: it was cut short"},
        {"cut in a word", good.substr(0, good.find("ress enter")), 4, "stops in the middle of this line: it was cut short"},
        {"cut in its end line", good.substr(0, good.size() - 3), 6, "stops in the middle of this line: it was cut short"},
        {"cut before its end line's line end", good.substr(0, good.size() - 1), 6, "stops in the middle of this line: it was cut short"},
        {"cut in its format line", "# pipewell recording\nrecording 2 pipew", 2, "stops in the middle of this line: it was cut short"},
        {"edited", edited, 6, "changed after it was made"},
        {"from a newer version", recording("at 250us press enter\n", "recording 3 pipewell 9.0 readers 3\ntime 77\n"), 2, "newer pipewell"},
        {"times out of order", recording("at 1250us press enter\nat 250us release enter\n"), 5, "out of order: 250us comes before 1250us of line 4"},
        {"an unknown key", recording("at 250us press capslock\n"), 4, "unknown key 'capslock'"},
        {"a moment in ticks", recording("at 5 press enter\n"), 4, "in microseconds"},
        {"a line after its end", good + "at 9999us quit\n", 7, "after the end line"},
        {"a recording line further down", "time 5\nrecording 1 pipewell 1.0\n", 2, "must be the first line"},
        {"a bad end line", recording("") + "x", 5, "a line after the end line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const host::Script s = parse_as(c.text, "1.0");
        // One kind of damage may bring further errors after it, so only the first is checked, for
        // its line and its words.
        ASSERT_FALSE(s.errors.empty());
        EXPECT_EQ(s.errors[0].rfind("r.txt:" + std::to_string(c.line) + ": ", 0), 0u) << s.errors[0];
        EXPECT_NE(s.errors[0].find(c.what), std::string::npos) << s.errors[0];
    }
}

// A script written by hand may end without a line end, even one that starts like a recording's
// comment: only a recording, whose writer ends every line, is cut short by it.
TEST(Script, AHandWrittenScriptMayEndWithoutALineEnd) {
    // The last line has to be kept rather than dropped, hence the check on tick 120. In the last
    // case a lone \r ends the text and must not become part of the key's name.
    for (const char* text : {"at 120 press enter", "at 5 tap a\nat 120 press enter", "# a game\nat 120 press enter",
                             "# pipewell recording, by hand\nat 120 press enter", "at 120 press enter\r"}) {
        SCOPED_TRACE(text);
        const host::Script s = parse(text);
        ASSERT_TRUE(s.errors.empty()) << s.errors.front();
        ASSERT_FALSE(s.events.empty());
        EXPECT_EQ(s.events.back().tick, 120);
    }
}

// What the machine took in, and when.
struct Taken final : pc::InputLog {
    // The defaulted comparison lets whole lists be compared at once, so a byte that is missing,
    // added, out of order or at another moment makes them differ.
    struct Byte {
        std::uint64_t us;
        std::uint8_t byte, ch;
        bool operator==(const Byte&) const = default;
    };
    std::vector<Byte> bytes;
    std::vector<std::uint64_t> quits;
    void key_byte(std::uint64_t us, std::uint8_t byte, std::uint8_t ch) override { bytes.push_back({us, byte, ch}); }
    void quit(std::uint64_t us) override { quits.push_back(us); }
};

TEST(Recorder, WritesWhatTheMachineTookInAsAScriptThatGivesItBackExactly) {
    const std::vector<Taken::Byte> in = {
        {250, 0x1C, 0}, {250, 0x9C, 0},                 // Enter tapped at once
        {1000, 0xE0, 0}, {1000, 0x4B, 0},               // the grey Left down
        {2000, 0x1E, 'a'},                              // A with its own character
        {3000, 0x15, 'z'}, {3000, 0x2A, 0},             // Y typing z (another layout), then Shift
        {3250, 0xE0, 0}, {3250, 0xCB, 0}, {3250, 0x9E, 0}};
    std::string sunk;
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 11 counts that byte and the line end.
    const std::string table("\x01\x00 a table\n", 11);
    host::Recorder rec(42, "1.0", table, [&sunk](std::string_view l) { sunk += l; });
    // The sink given to the recorder must receive all of the text piece by piece, as the
    // comparison of sunk with text() shows further down.
    for (const Taken::Byte& b : in) rec.key_byte(b.us, b.byte, b.ch);
    rec.shot(4000, "p.png");
    rec.quit(5000);
    rec.finish(6000, 1);
    rec.key_byte(7000, 0x01, 0);  // after the end: not taken
    EXPECT_EQ(sunk, rec.text());
    // "time 42\n" is 8 characters, so this starts at the line after it, which holds the table.
    const std::string after_time = rec.text().substr(rec.text().find("time 42\n") + 8);
    const std::string body = after_time.substr(after_time.find('\n') + 1);  // after the table line
    // The end line is left out, since its check depends on the whole text. Bytes that a key name
    // gives back exactly become press and release lines: E0 4B is left, and 9E lets go of a. Key
    // 15 came with 'z', which its name would not give back, so it is written raw as 15:7a, and the
    // 2a taken at the same moment joins it on that line.
    EXPECT_EQ(body.substr(0, body.find("end ")),
              "at 250us press enter\n"
              "at 250us release enter\n"
              "at 1000us press left\n"
              "at 2000us press a\n"
              "at 3000us bytes 15:7a 2a\n"
              "at 3250us release left\n"
              "at 3250us release a\n"
              "at 4000us shot p.png\n"
              "at 5000us quit\n");

    const host::Script s = parse_as(rec.text(), "1.0");
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    EXPECT_EQ(s.start_time, 42);
    EXPECT_TRUE(s.table.known);
    EXPECT_EQ(s.table.bytes, table);
    EXPECT_EQ(s.end_us, 6000u);
    EXPECT_EQ(s.end_status, 1);

    // Played into a machine on the virtual clock, the script hands it the same bytes at the same
    // moments, and the window's closing too.
    Taken again;
    pc::VirtualClock clock;
    pc::BootOptions opt;
    // The log is what makes the comparison possible: the machine reports each byte and quit to
    // again as the player feeds them in.
    opt.log = &again;
    pc::boot(nullptr, clock, opt);
    host::ScriptPlayer player(s.events);
    std::vector<std::string> shots;
    // Events due now are fired before the clock moves on, and the clock rests in each round so
    // that later ones fall due and the loop can end. A shot is stamped with the machine's time
    // while it is being taken, which is how "p.png@4000" comes about.
    while (!player.done()) {
        player.fire_due(pc::machine(), [&](const std::string& f) { shots.push_back(f + "@" + std::to_string(pc::machine().now_us())); });
        clock.rest(pc::kPollSliceUs);
    }
    EXPECT_EQ(again.bytes, in);
    EXPECT_EQ(again.quits, std::vector<std::uint64_t>{5000});
    EXPECT_EQ(shots, std::vector<std::string>{"p.png@4000"});
    // The machine was booted with this test's clock and log, which are gone when the test returns,
    // so it is booted again while they still exist.
    pc::boot_for_test();
}

}  // namespace

namespace {

// A recording of format 2 around `body` with the check fitting, for the reader's own cases.
std::string recording2(const std::string& body, const std::string& head = "recording 2 pipewell 1.0 readers 2\ntime 77\ntable none\n") {
    return recording(body, head);
}

// Looks through the whole list, so a message is found wherever it stands and whatever others came
// with it. An empty list gives false.
bool has(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TEST(Script, TheStartingTableComesBackAsItWasOrIsSaidUnknown) {
    // The length is given so that the zero bytes inside are kept. The bytes are no proper table on
    // purpose: a recording has to bring back what it was given, whatever it is.
    const std::string bytes("\x01\x00\x01\x09 not quite a table \x00\xff", 24);
    host::Recorder rec(5, "1.0", bytes);
    rec.finish(100, 1);
    const host::Script with = parse_as(rec.text(), "1.0");
    ASSERT_TRUE(with.errors.empty()) << with.errors.front();
    EXPECT_TRUE(with.table.known);
    EXPECT_EQ(with.table.bytes, bytes);
    const host::Script none = parse_as(recording2(""), "1.0");
    // Three states are kept apart: a table that is known and has bytes, one known to be absent
    // ("table none"), and one of which nothing is known, as with format 1. bytes alone could not
    // tell the last two apart.
    EXPECT_TRUE(none.table.known);
    EXPECT_FALSE(none.table.bytes);
    // Format 1 said nothing of its table: it plays, with a warning that says so.
    const host::Script old = parse_as(recording("", "recording 1 pipewell 1.0\ntime 77\n"), "1.0");
    EXPECT_TRUE(old.errors.empty());
    EXPECT_FALSE(old.table.known);
    EXPECT_TRUE(has(old.warnings, "r.txt:2: warning: a recording of format 1 does not hold the score table")) << old.warnings.size();
    for (const char* bad : {"table 3 AAAA\n", "table 336\n", "table none x\n", "table 2 !!\n", "table 99999999 eJwDAAAAAAE\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(has(parse_as(recording2("", std::string("recording 2 pipewell 1.0 readers 2\n") + bad), "1.0").errors,
                        "r.txt:3: bad table line"));
    }
}

TEST(Script, ALaterFormatPlaysWhereItsOldestReaderAllowsAndIsRefusedClearlyElsewhere) {
    const host::Script later =
        parse_as(recording("at 5us press a\nsomething new 1 2 3\n", "recording 3 pipewell 2.5 readers 2\ntime 1\n"), "1.0");
    ASSERT_TRUE(later.errors.empty()) << later.errors.front();
    EXPECT_TRUE(has(later.warnings, "r.txt:2: warning: recording format 3 of pipewell 2.5, later than this one's 2"));
    EXPECT_TRUE(has(later.warnings, "r.txt:5: warning: a line this pipewell does not know"));
    EXPECT_EQ(later.events.size(), 1u);
    const host::Script refused = parse_as(recording("", "recording 4 pipewell 3.0 readers 4\ntime 1\n"), "1.0");
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors[0], "r.txt:2: made by a newer pipewell (pipewell 3.0, recording format 4, which needs a reader of format 4 "
                                 "or later); this one reads format 2: play it with pipewell 3.0 or a later one");
    // Format 2 must say which readers it allows. Only format 1, as in the test above, goes
    // without.
    EXPECT_TRUE(has(parse_as(recording("", "recording 2 pipewell 1.0\ntime 1\n"), "1.0").errors, "bad recording line"));
}

// Every program reads scripts through this one reader: the limits hold for a file, a stream, a
// device without end and a pipe without a writer, and nothing larger is held.
TEST(Script, WhatIsReadIsBounded) {
    const std::string big(host::kMaxScriptBytes + 1, '#');
    EXPECT_TRUE(has(host::parse_script(std::string_view(big), "big.txt").errors, "big.txt:0: larger than 16 MiB"));
    std::istringstream stream(big);
    EXPECT_TRUE(has(host::parse_script(stream, "big.txt").errors, "larger than 16 MiB"));
    // The text alone fills the limit for a line, and "at 1 type " takes it 10 bytes over.
    const std::string long_line = "at 1 type " + std::string(host::kMaxScriptLine, 'a') + "\n";
    EXPECT_TRUE(has(parse(long_line).errors, "s.txt:1: a line longer than 65536 bytes"));
    EXPECT_TRUE(has(host::read_script_file("/", "/").errors, "cannot read /: a folder"));
    // The second argument is the name to show: the message has "all.txt" and not the path that was
    // tried.
    EXPECT_TRUE(has(host::read_script_file("/nowhere/at/all.txt", "all.txt").errors, "cannot read all.txt: No such file"));
#ifndef _WIN32  // a device and a FIFO as Linux has them
    // The device never reports an end, so the reader has to stop by its own count; asking for a
    // size first would not help.
    EXPECT_TRUE(has(host::read_script_file("/dev/zero", "/dev/zero").errors, "cannot read /dev/zero: larger than 16 MiB"));
    char fifo[] = "/tmp/pw-script-fifo-XXXXXX";
    // mkdtemp writes the final name over the X's, which is why fifo is an array that can be
    // changed. The pipe gets a fresh folder, so its name cannot clash with that of another run.
    ASSERT_NE(::mkdtemp(fifo), nullptr);
    const std::string pipe = std::string(fifo) + "/p";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits until someone opens it for writing, which would
    // hang the test here.
    const host::Script empty = host::read_script_file(pipe, "p");  // no writer: read at once as empty
    EXPECT_TRUE(empty.errors.empty());
    EXPECT_TRUE(empty.events.empty());
    ::unlink(pipe.c_str());
    ::rmdir(fifo);
#endif
    // A typed text as long as a line may be is one event, its strokes made as they fall due.
    const host::Script typed = parse("at 1 type " + std::string(60000, 'A') + "\n");
    ASSERT_TRUE(typed.errors.empty());
    // Pressing and releasing both Shift and A makes four strokes for each capital, 240000 for this
    // text, so holding them all beforehand would cost far more than the line itself.
    EXPECT_EQ(typed.events.size(), 1u);
    host::ScriptPlayer player(typed.events);
    EXPECT_FALSE(player.done());
}

TEST(Script, AStartTimeTheMachineCannotCountIsRefusedByTheReader) {
    // The limit itself is still allowed. One second more is refused, and so is the largest signed
    // 64-bit number, which must be reported without overflowing on the way.
    const std::string latest = std::to_string(host::kLatestStartTime);
    EXPECT_TRUE(parse("time " + latest + "\n").errors.empty());
    for (const std::string& t : {std::to_string(host::kLatestStartTime + 1), std::string("9223372036854775807")}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(has(parse("time " + t + "\n").errors, "s.txt:1: start time '" + t + "' is later than the machine can count"));
    }
}

TEST(Script, MessagesShowTheFilesBytesEscaped) {
    const struct {
        std::string line;
        std::string shown;
    } cases[] = {
        {"at 1 tap \x1b[31mred", "'\\x1B[31mred'"},
        {"at 1 hop\x07", "'hop\\x07'"},
        {"\x1b]0;title\x07", "'\\x1B]0;title\\x07'"},
        {"at 1 shot a\x1b.png", "'a\\x1B.png'"},
        {"time \xff", "'\\xFF'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const host::Script s = parse(c.line + "\n");
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_NE(s.errors[0].find(c.shown), std::string::npos) << s.errors[0];
        // find_first_of looks for any one of these bytes, so a message that shows the escaped form
        // but also lets a raw control byte through to the terminal fails.
        EXPECT_EQ(s.errors[0].find_first_of("\x1b\x07\xff"), std::string::npos) << s.errors[0];
    }
    std::istringstream in("at 1 hop\n");
    // The name of the file goes through the same escaping as its contents. at(0) throws if there
    // is no error, where [0] would read past the end.
    EXPECT_EQ(host::parse_script(in, "odd\x1bname.txt").errors.at(0).rfind("odd\\x1Bname.txt:1: ", 0), 0u);
}

TEST(Script, AChangedRecordingSaysWhichLineToTakeAwayToPlayItAnyway) {
    std::string changed = recording2("at 250us press enter\nat 1250us release enter\n");
    // As long as the text it replaces and a good line too, so the check is the only thing that
    // fails and there is exactly one error.
    changed.replace(changed.find("press enter"), 11, "press space");
    const host::Script s = parse_as(changed, "1.0");
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_NE(s.errors[0].find("take away line 2, 'recording 2 pipewell 1.0 readers 2'"), std::string::npos) << s.errors[0];
    // And that is what lets it play.
    std::string script = changed;
    // Erases from "recording 2" up to and including its line end. Without that line the text is
    // read as a script, and the check in its end line is no longer held against it.
    script.erase(script.find("recording 2"), script.find('\n', script.find("recording 2")) + 1 - script.find("recording 2"));
    EXPECT_TRUE(parse_as(script, "1.0").errors.empty());
}

TEST(Script, LinesOutOfOrderSayTheFirstAndHowManyMore) {
    std::string body;
    for (int i = 1; i <= 40; ++i) body += "at " + std::to_string(1000 * i) + "us press a\n";
    body.replace(body.find("at 1000us"), 9, "at 9999999us");  // one moment changed, checked again
    const host::Script s = parse_as(recording2(body), "1.0");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0], "r.txt:6: out of order: 2000us comes before 9999999us of line 5");
    EXPECT_EQ(s.errors[1], "r.txt: 38 more lines after it out of order too");
    // Bad lines of other kinds are said up to a limit, then counted.
    std::string bad;
    for (int i = 0; i < 100; ++i) bad += "hop\n";
    const host::Script flood = parse(bad);
    // 20 messages and then one that counts the rest, 100 - 20 = 80.
    EXPECT_EQ(flood.errors.size(), 21u);
    EXPECT_EQ(flood.errors.back(), "s.txt: and 80 more bad lines");
}

TEST(Script, ARecordingCutBeforeItsFormatLineIsCutShort) {
    // The opening comment alone marks these as recordings, since the format line is missing. The
    // message is the same whether the cut falls at the comment's line end, inside it or after an
    // empty line.
    for (const char* text : {"# pipewell recording: play it again with pipewell-replay FILE, watch it with pipewell --watch FILE\n",
                             "# pipewell recording: play it again", "# pipewell recording: play it again\n\n"}) {
        SCOPED_TRACE(text);
        const host::Script s = parse_as(text, "1.0");
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_NE(s.errors[0].find("the recording stops before its format line: it was cut short"), std::string::npos) << s.errors[0];
    }
    EXPECT_TRUE(parse("# my own script\n").errors.empty()) << "a script of comments alone is no recording";
}

TEST(Script, AnEndElsewhereIsSaidTheSameWayByEveryProgram) {
    const host::Script s = parse_as(recording2(""), "1.0");
    // Time and status are compared with those of the end line, 9000us and 1, and an empty answer
    // means they agree. The last argument is the word the message uses for this run.
    EXPECT_EQ(host::ended_elsewhere(s, 9000, 1, "watch"), "");
    EXPECT_EQ(host::ended_elsewhere(s, 9250, 1, "watch"),
              "warning: the recording ended at 9000us with status 1, this watch at 9250us with status 1");
    EXPECT_EQ(host::ended_elsewhere(parse("at 1 quit\n"), 5, 0, "replay"), "") << "a script says no end";
}

}  // namespace
