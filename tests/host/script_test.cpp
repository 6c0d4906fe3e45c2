// Reading replay scripts: what each line turns into, the order events fire in, and the lines that
// are refused with their line number.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/headless/script.hpp"

namespace {

using host::ScriptEvent;
using Kind = ScriptEvent::Kind;

host::Script parse(const std::string& text) {
    std::istringstream in(text);
    return host::parse_script(in, "s.txt");
}

// One event written compactly: tick, kind, key code (with 0x100 for an extended key), ch.
struct Ev {
    std::int64_t tick;
    Kind kind;
    int key = 0;
    int ch = 0;
    std::string file = {};
};

void expect_events(const host::Script& s, const std::vector<Ev>& want) {
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    ASSERT_EQ(s.events.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const ScriptEvent& e = s.events[i];
        EXPECT_EQ(e.tick, want[i].tick);
        EXPECT_EQ(e.kind, want[i].kind);
        if (e.kind == Kind::make || e.kind == Kind::release) {
            EXPECT_EQ(e.key.code | (e.key.extended ? 0x100 : 0), want[i].key);
            EXPECT_EQ(e.ch, want[i].ch);
        }
        EXPECT_EQ(e.file, want[i].file);
    }
}

TEST(Script, EachActionBecomesItsEvents) {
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

TEST(Script, BadLinesAreReportedWithTheirNumbers) {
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
        EXPECT_EQ(s.errors[0].rfind("s.txt:4: ", 0), 0u) << s.errors[0];
        EXPECT_NE(s.errors[0].find(c.what), std::string::npos) << s.errors[0];
    }
}

TEST(Script, EveryBadLineIsReported) {
    const host::Script s = parse("at 1 tap a\nat x tap a\nat 2 tap a\nwhat\n");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].rfind("s.txt:2: ", 0), 0u);
    EXPECT_EQ(s.errors[1].rfind("s.txt:4: ", 0), 0u);
}

}  // namespace
