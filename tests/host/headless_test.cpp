// The headless host running small programs of our own on the virtual clock: when script events
// reach the machine, captures, the closed window, the tick limit and the clock.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/frame.hpp"
#include "host/headless/headless_host.hpp"
#include "host_support.hpp"
#include "support/fixture.hpp"

namespace {

// EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot stand
// in a function that returns one. A script with errors fails the test here, but the run still goes
// on with the events that were parsed.
host::Script parse(const std::string& text) {
    std::istringstream in(text);
    host::Script s = host::parse_script(in, "t");
    EXPECT_TRUE(s.errors.empty());
    return s;
}

// What the test programs saw, as (tick, value).
std::vector<std::pair<int, int>> g_bytes, g_codes;
// -1 stands for a quit handler that has not run, since ticks here count up from 0.
int g_quit_tick = -1;
std::int64_t g_times[2];

// Notes the byte, then hands over to the BIOS handler, which puts the key codes where bioskey
// finds them. Without that call g_codes would stay empty.
void recording_isr09() {
    g_bytes.emplace_back(pc::machine().ticks(), pc::inportb(pc::kKbdDataPort));
    pc::bios_isr09()();
}

// The program loops for ever, so a status of 7 shows that the quit event came through this
// handler.
void quit_handler() {
    g_quit_tick = pc::machine().ticks();
    pc::exit(7);
}

// bioskey(1) looks without waiting and bioskey(0) then takes the key, so the loop never blocks on
// an empty buffer.
int keys_program() {
    pc::set_quit_handler(quit_handler);
    pc::setvect(9, recording_isr09);
    for (;;) {
        if (pc::bioskey(1) != 0) g_codes.emplace_back(pc::machine().ticks(), pc::bioskey(0));
    }
}

TEST(HeadlessHost, KeyEventsReachTheMachineAtTheirTicks) {
    g_bytes.clear();
    g_codes.clear();
    g_quit_tick = -1;
    host::HeadlessHost h(parse("at 5 tap a\n"
                               "at 10 press up\n"
                               "at 12 release up\n"
                               "at 15 type A\n"
                               "at 20 quit\n")
                             .events);
    const host::RunResult r = host::run_headless(h, keys_program, 0);
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(g_quit_tick, 20);
    // A tap is a make and, one tick later, a break: 0x1E at 5, 0x9E at 6. The capital A wraps
    // Shift round the letter: 0x2A and 0x1E at 15, then 0x9E and 0xAA at 16, the letter let go
    // first. An arrow sends two bytes, so the handler runs twice within its tick.
    const std::vector<std::pair<int, int>> want = {{5, 0x1E},  {6, 0x9E},  {10, 0xE0}, {10, 0x48}, {12, 0xE0},
                                                   {12, 0xC8}, {15, 0x2A}, {15, 0x1E}, {16, 0x9E}, {16, 0xAA}};
    EXPECT_EQ(g_bytes, want);
    // front() and back() on an empty vector are undefined, so the test stops here if codes are
    // lacking. The arrow's own code lies between the two that are checked.
    ASSERT_GE(g_codes.size(), 2u);
    // The scan code is the high byte and the character the low one: 0x1E and 0x61.
    EXPECT_EQ(g_codes.front(), std::make_pair(5, 0x1E61));  // 'a' with the character given
    EXPECT_EQ(g_codes.back(), std::make_pair(15, 0x1E41));  // Shift made it 'A'
}

int endless_program() {
    for (;;) (void)pc::clock();
}

TEST(HeadlessHost, StopsTheProgramPastTheTickLimit) {
    host::HeadlessHost h({}, 50);
    const host::RunResult r = host::run_headless(h, endless_program, 0);
    EXPECT_EQ(r.status, host::kTickLimitStatus);
    EXPECT_TRUE(h.hit_tick_limit());
    // Tick 50 is still allowed; the run stops on the first tick beyond it.
    EXPECT_EQ(pc::machine().ticks(), 51);
}

int drawing_program() {
    pc::bios_set_mode(0x13);
    // 251 does not divide the 320 bytes of a row, so neighbouring rows differ: row 1 starts at 320
    // % 251 = 69. A row written in the wrong place would show.
    for (std::size_t i = 0; i < pc::kShownBytes; ++i) pc::vram()[i] = static_cast<std::uint8_t>(i % 251);
    // The index is set once, as the DAC moves to the next colour after three data bytes: 768 bytes
    // fill 256 colours. Each value stays within the DAC's six bits, 0 to 63.
    pc::outportb(pc::kDacWriteIndex, 0);
    for (int i = 0; i < 768; ++i) pc::outportb(pc::kDacData, static_cast<std::uint8_t>(i % 64));
    // These waits hold each screen long enough for its capture: graphics until tick 10 for the
    // shot at 5, text until tick 20 for the shot at 15. Change them together with the script's
    // ticks.
    while (pc::clock() < 10) {
    }
    pc::bios_set_mode(3);
    pc::printf("done \xE1\n");
    while (pc::clock() < 20) {
    }
    return 3;
}

TEST(HeadlessHost, CapturesTheScreenAndKeepsTheTextScreen) {
    pwtest::TempDir dir;
    host::HeadlessHost h(parse("at 5 shot g.png\nat 15 shot t.png\nat 30 shot never.png\n").events);
    const host::RunResult r = host::run_headless(h, drawing_program, 0);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.text, "done \xE1\n");
    EXPECT_TRUE(h.failed_shots().empty());

    const hosttest::Png g = hosttest::read_png(dir.path() / "g.png");
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.index.size(), pc::kShownBytes);
    for (std::size_t i = 0; i < pc::kShownBytes; ++i) ASSERT_EQ(g.index[i], i % 251) << i;
    ASSERT_EQ(g.rgb.size(), 768u);
    for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(g.rgb[i], host::dac_to_8bit(static_cast<std::uint8_t>(i % 64)));

    const hosttest::Png t = hosttest::read_png(dir.path() / "t.png");  // text mode: what the window shows
    ASSERT_TRUE(t.ok);
    for (std::uint8_t v : t.index) ASSERT_EQ(v, 0);
    EXPECT_FALSE(hosttest::fs::exists(dir.path() / "never.png"));  // the program had ended
}

#ifndef _WIN32  // FIFOs and links as a user makes them (Windows' refusals: tests/os/windows_test.cpp)
// Captures go through the one writer, under its rule for names a script gives: a folder or a
// pipe in the capture's place, a link to one, or any link at all (which is never followed) is
// refused and said, and the others are still taken.
TEST(HeadlessHost, ACaptureThatCannotBeWrittenIsKeptAndTheOthersAreTaken) {
    pwtest::TempDir dir;
    hosttest::fs::create_directory("folder.png");
    ASSERT_EQ(::mkfifo("pipe.png", 0644), 0);
    hosttest::write_file(dir.path() / "precious.txt", "mine");
    hosttest::fs::create_symlink("precious.txt", "link.png");
    hosttest::fs::create_symlink("nowhere.txt", "dangling.png");
    host::HeadlessHost h(
        parse("at 5 shot folder.png\nat 5 shot pipe.png\nat 5 shot link.png\nat 5 shot dangling.png\nat 6 shot ok.png\n").events);
    host::run_headless(h, drawing_program, 0);
    ASSERT_EQ(h.failed_shots().size(), 4u);
    EXPECT_EQ(h.failed_shots()[0], "folder.png: not a plain file");
    EXPECT_EQ(h.failed_shots()[1], "pipe.png: not a plain file");
    EXPECT_EQ(h.failed_shots()[2], "link.png: a link, not followed");
    EXPECT_EQ(h.failed_shots()[3], "dangling.png: a link, not followed");
    EXPECT_EQ(hosttest::slurp(dir.path() / "precious.txt"), "mine");
    EXPECT_FALSE(hosttest::fs::exists(dir.path() / "nowhere.txt"));
    EXPECT_TRUE(hosttest::read_png(dir.path() / "ok.png").ok);
}
#endif

int clock_program() {
    g_times[0] = pc::time();
    // Sleeping moves the virtual clock, so the difference is exactly 3 whatever the speed of the
    // real machine.
    pc::sleep(3);
    g_times[1] = pc::time();
    return 0;
}

TEST(HeadlessHost, TimeStartsWhereItIsToldAndFollowsTheVirtualClock) {
    host::HeadlessHost h({});
    host::run_headless(h, clock_program, 1000000);
    EXPECT_EQ(g_times[0], 1000000);
    EXPECT_EQ(g_times[1], 1000003);
}

}  // namespace
