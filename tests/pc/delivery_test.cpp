// When interrupts reach the program: only at poll points, never nested, held off by disable().
#include <algorithm>
#include <vector>

#include "pc_support.hpp"

namespace {

using pctest::PcTest;

// An interrupt handler here is a plain function without arguments, so what it sees goes into these
// globals. SetUp zeroes the counts, but not g_old08 and g_old09: a test must fill those from
// getvect() before it installs a chaining handler, which calls them unchecked.
int g_ticks = 0;
int g_keys = 0;
int g_depth = 0;
int g_max_depth = 0;
pc::isr_t g_old08 = nullptr;
pc::isr_t g_old09 = nullptr;
std::vector<std::uint8_t> g_bytes;

void reset_counts() {
    g_ticks = g_keys = g_depth = g_max_depth = 0;
    g_bytes.clear();
}

// Counts how many handlers are active at once. The maximum is taken after the increment, so 1
// means that no handler ran inside another.
struct Depth {
    Depth() { g_max_depth = std::max(g_max_depth, ++g_depth); }
    ~Depth() { --g_depth; }
};

void counting_tick() {
    Depth d;
    ++g_ticks;
}

void chaining_tick() {
    Depth d;
    ++g_ticks;
    // Palette writes, as the colour animation does them: no poll point may deliver from here.
    pc::outportb(pc::kDacWriteIndex, 8);
    pc::outportb(pc::kDacData, 1);
    pc::outportb(pc::kDacData, 2);
    pc::outportb(pc::kDacData, 3);
    (void)pc::time();
    // enable() is itself a poll point, so with more ticks due this pair would push g_max_depth to
    // 2 if delivery could nest.
    pc::disable();
    g_old08();
    pc::enable();
}

void chaining_key() {
    Depth d;
    ++g_keys;
    g_bytes.push_back(pc::inportb(pc::kKbdDataPort));
    (void)pc::time();
    g_old09();
}

class PcDelivery : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        reset_counts();
    }
};

TEST_F(PcDelivery, DueTicksAndKeysWaitForAPollPoint) {
    pc::setvect(8, counting_tick);
    pass_us(pc::tick_start_us(3));
    press(0x1E);
    EXPECT_EQ(g_ticks, 0);
    // These words are the key ring's tail and head. Equal means empty, so the BIOS handler has not
    // yet seen the key.
    EXPECT_EQ(word(0x41C), word(0x41A));
    deliver();
    // Ticks that fall due together are not merged: the handler runs once for each.
    EXPECT_EQ(g_ticks, 3);
    EXPECT_NE(word(0x41C), word(0x41A));
}

TEST_F(PcDelivery, EveryKindOfPollPointDelivers) {
    struct Case {
        const char* name;
        void (*poll)();
    };
    const Case cases[] = {
        {"outportb", [] { pc::outportb(0x80, 0); }},
        {"inportb 0x60", [] { (void)pc::inportb(pc::kKbdDataPort); }},
        {"inportb 0x3DA", [] { (void)pc::inportb(pc::kVgaStatusPort); }},
        {"time", [] { (void)pc::time(); }},
        {"clock", [] { (void)pc::clock(); }},
        {"kbhit", [] { (void)pc::kbhit(); }},
        {"bioskey 1", [] { (void)pc::bioskey(1); }},
        {"enable", [] { pc::enable(); }},
        {"delay 0", [] { pc::delay(0); }},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh machine with its clock at zero. The handler goes in after
        // boot(), which puts the BIOS vectors back.
        boot();
        reset_counts();
        pc::setvect(8, counting_tick);
        pass_us(pc::tick_start_us(1));
        c.poll();
        EXPECT_EQ(g_ticks, 1) << c.name;
    }
}

TEST_F(PcDelivery, DisableHoldsEverythingUntilEnable) {
    pc::setvect(8, counting_tick);
    pc::disable();
    pass_us(pc::tick_start_us(2));
    press(0x1E);
    pc::outportb(pc::kDacWriteIndex, 1);
    (void)pc::time();
    (void)pc::clock();
    EXPECT_EQ(g_ticks, 0);
    EXPECT_EQ(word(0x41C), word(0x41A));
    // No further poll is needed: enable() itself hands over both ticks and the key. The code
    // 0x1E61 is scan code 0x1E above the letter 'a', 0x61.
    pc::enable();
    EXPECT_EQ(g_ticks, 2);
    EXPECT_EQ(pc::bioskey(1), 0x1E61);
}

TEST_F(PcDelivery, HandlersNeverNestAndLeaveInterruptsOn) {
    g_old08 = pc::getvect(8);
    g_old09 = pc::getvect(9);
    pc::setvect(8, chaining_tick);
    pc::setvect(9, chaining_key);
    pass_us(pc::tick_start_us(4));
    press(0x1E);
    release(0x1E);
    deliver();
    EXPECT_EQ(g_ticks, 4);
    EXPECT_EQ(g_keys, 2);
    EXPECT_EQ(g_max_depth, 1);
    // A release sends the make code with the top bit set: 0x1E | 0x80 = 0x9E.
    EXPECT_EQ(g_bytes, (std::vector<std::uint8_t>{0x1E, 0x9E}));
    // The handler's enable() inside the handler did not leave interrupts off or on wrongly:
    pass_us(pc::tick_start_us(5) - pc::tick_start_us(4));
    deliver();
    EXPECT_EQ(g_ticks, 5);
}

TEST_F(PcDelivery, BiosTimerCountsTicksInTheDataArea) {
    EXPECT_EQ(pc::machine().ticks(), 0);
    // One microsecond short of the seventh tick, so only six may count; the next microsecond
    // brings the seventh.
    pass_us(pc::tick_start_us(7) - 1);
    deliver();
    EXPECT_EQ(pc::machine().ticks(), 6);
    pass_us(1);
    deliver();
    EXPECT_EQ(pc::machine().ticks(), 7);
    // The count is 32 bits wide, with its low word at 0x46C and its high word at 0x46E.
    EXPECT_EQ(word(0x46C), 7);
    EXPECT_EQ(word(0x46E), 0);
    EXPECT_EQ(pc::clock(), 7);
}

TEST_F(PcDelivery, GameHandlerThatChainsKeepsTheClockGoing) {
    g_old08 = pc::getvect(8);
    pc::setvect(8, chaining_tick);
    pc::sleep(1);
    // The PC timer runs at about 18.2 ticks a second, so one second from boot holds 18 whole
    // ticks.
    EXPECT_EQ(pc::clock(), 18);
    EXPECT_EQ(g_ticks, 18);
}

TEST_F(PcDelivery, GameHandlerThatDoesNotChainStopsTheClock) {
    pc::setvect(8, counting_tick);
    pc::sleep(1);
    // clock() reads the count that the BIOS handler keeps, so it stands still here. sleep() still
    // comes back, so it does not wait on that count.
    EXPECT_EQ(pc::clock(), 0);
    EXPECT_EQ(g_ticks, 18);
    pc::setvect(8, pc::bios_isr08());
    pc::sleep(1);
    EXPECT_EQ(pc::clock(), 18);  // only the ticks of the second second were counted
}

TEST_F(PcDelivery, BootInstallsTheBiosHandlersOnly) {
    // Both vectors are changed first, so that the checks below show boot() resetting them.
    pc::setvect(8, counting_tick);
    pc::setvect(0x1C, counting_tick);
    boot();
    EXPECT_EQ(pc::getvect(8), pc::bios_isr08());
    EXPECT_EQ(pc::getvect(9), pc::bios_isr09());
    for (int v = 0; v < 256; ++v) {
        if (v != 8 && v != 9) {
            EXPECT_EQ(pc::getvect(v), nullptr) << v;
        }
    }
    // Numbers outside 0 to 255 give null too.
    EXPECT_EQ(pc::getvect(-1), nullptr);
    EXPECT_EQ(pc::getvect(256), nullptr);
}

TEST_F(PcDelivery, BootForgetsPendingKeysTicksAndTheHeldFlag) {
    // Leaves all three behind for boot() to clear: interrupts held off, a key byte queued and
    // three ticks due.
    pc::disable();
    press(0x1E);
    pass_us(pc::tick_start_us(3));
    boot();
    deliver();
    EXPECT_EQ(pc::machine().ticks(), 0);
    EXPECT_EQ(pc::bioskey(1), 0);
    press(0x1E);
    deliver();  // interrupts are on again after boot
    EXPECT_EQ(pc::bioskey(1), 0x1E61);
}

// ---- quit requests ----

int g_quit_runs = 0;
// pc::exit() leaves by throwing ExitProgram, so the run is counted before it.
void quit_by_exit() {
    ++g_quit_runs;
    pc::exit(3);
}
void quit_returns() { ++g_quit_runs; }
void tick_that_asks_to_quit() {
    pc::machine().request_quit();
    (void)pc::clock();  // an idle poll inside a handler: the quit must wait
    // Chaining keeps the BIOS count going, which lets the test see that the tick was completed
    // although a quit was pending.
    pc::bios_isr08()();
}

TEST_F(PcDelivery, QuitRunsTheHandlerAtTheNextIdlePoll) {
    g_quit_runs = 0;
    pc::set_quit_handler(quit_by_exit);
    pc::machine().request_quit();
    deliver();  // not an idle poll
    // A poll point that delivers interrupts but is not an idle one, so the quit stays pending.
    pc::outportb(0x80, 0);
    EXPECT_EQ(g_quit_runs, 0);
    try {
        (void)pc::kbhit();
        FAIL() << "the quit handler did not end the program";
    } catch (const pc::ExitProgram& e) {
        EXPECT_EQ(e.status, 3);
    }
    EXPECT_EQ(g_quit_runs, 1);
    (void)pc::clock();  // the request is used up
}

TEST_F(PcDelivery, QuitWithoutAHandlerOrWithOneThatReturnsEndsWithStatusOne) {
    // The cast gives both list elements the same pointer type; a bare nullptr would keep the
    // list's type from being deduced.
    for (auto handler : {static_cast<void (*)()>(nullptr), &quit_returns}) {
        boot();
        pc::set_quit_handler(handler);
        pc::machine().request_quit();
        try {
            (void)pc::clock();
            FAIL() << "the program went on";
        } catch (const pc::ExitProgram& e) {
            EXPECT_EQ(e.status, 1);
        }
    }
}

TEST_F(PcDelivery, QuitAskedInsideAHandlerWaitsUntilItHasReturned) {
    g_quit_runs = 0;
    pc::set_quit_handler(quit_by_exit);
    pc::setvect(8, tick_that_asks_to_quit);
    pass_us(pc::tick_start_us(1));
    deliver();
    EXPECT_EQ(g_quit_runs, 0);
    EXPECT_EQ(pc::machine().ticks(), 1);
    // The first idle poll outside a handler takes up the waiting request.
    EXPECT_THROW((void)pc::clock(), pc::ExitProgram);
    EXPECT_EQ(g_quit_runs, 1);
}

// ---- the host's share of an idle poll ----

class CountingHost final : public pc::Host {
public:
    void on_idle_poll(pc::Machine& m) override {
        ++polls;
        seen_us.push_back(m.now_us());
        if (polls == key_at) m.push_key_byte(0x1E);
    }
    int polls = 0;
    // polls is at least 1 when compared, so -1 means that no key is ever pushed.
    int key_at = -1;
    std::vector<std::uint64_t> seen_us;
};

TEST_F(PcDelivery, HostIsCalledAfterTheRestOfEachIdlePoll) {
    CountingHost host;
    boot({}, &host);
    (void)pc::clock();
    (void)pc::inportb(pc::kVgaStatusPort);
    pc::outportb(0x80, 0);  // not an idle poll
    (void)pc::time();       // nor this
    EXPECT_EQ(host.polls, 2);
    // An idle poll moves the clock one slice before it calls the host, so the first call sees one
    // slice, not zero. outportb() and time() add neither a call nor any time.
    EXPECT_EQ(host.seen_us, (std::vector<std::uint64_t>{pc::kPollSliceUs, 2 * pc::kPollSliceUs}));
}

TEST_F(PcDelivery, GetchWaitsForAKeyFromTheHost) {
    CountingHost host;
    host.key_at = 40;
    boot({}, &host);
    EXPECT_EQ(pc::getch(), 'a');
    // getch() polls until the ring has a key. The host pushes it during poll 40 and getch()
    // returns without a further idle poll, so exactly 40 slices have passed.
    EXPECT_EQ(host.polls, 40);
    EXPECT_EQ(pc::machine().now_us(), 40 * pc::kPollSliceUs);
}

}  // namespace
