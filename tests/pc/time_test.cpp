// Emulated time: ticks, the standard clock, time(), sleep, delay and the vertical retrace.
#include <string>
#include <vector>

#include "pc_support.hpp"

namespace {

using pctest::PcTest;
__extension__ typedef unsigned __int128 u128;

class PcTime : public PcTest {};

TEST_F(PcTime, TickBoundaries) {
    // Tick n falls at n * 65536 / 1193182 s; computed here in exact integer microseconds.
    for (std::uint64_t n : {0ull, 1ull, 2ull, 18ull, 19ull, 1193182ull, 123456789ull, 10000000000ull}) {
        const u128 exact_num = static_cast<u128>(n) * 65536u * 1000000u;
        const std::uint64_t start = static_cast<std::uint64_t>((exact_num + 1193181u) / 1193182u);
        EXPECT_EQ(pc::tick_start_us(n), start) << n;
        EXPECT_EQ(pc::ticks_at_us(start), n) << n;
        if (start > 0) {
            EXPECT_EQ(pc::ticks_at_us(start - 1), n - 1) << n;
        }
    }
    EXPECT_EQ(pc::tick_start_us(1), 54926u);
}

TEST_F(PcTime, ClockRunsAtTheTimerRate) {
    pc::sleep(100);
    // 100 s * 1193182 / 65536 = 1820.65 ticks.
    EXPECT_EQ(pc::clock(), 1820);
    pc::sleep(900);
    EXPECT_EQ(pc::clock(), 18206);  // 18206.5 after 1000 s
}

TEST_F(PcTime, IdlePollsEachRestOneSlice) {
    struct Case {
        const char* name;
        void (*poll)();
    };
    const Case cases[] = {
        {"clock", [] { (void)pc::clock(); }},
        {"kbhit", [] { (void)pc::kbhit(); }},
        {"bioskey 1", [] { (void)pc::bioskey(1); }},
        {"bioskey 2", [] { (void)pc::bioskey(2); }},
        {"status port", [] { (void)pc::inportb(pc::kVgaStatusPort); }},
    };
    for (const Case& c : cases) {
        boot();
        c.poll();
        EXPECT_EQ(pc::machine().now_us(), pc::kPollSliceUs) << c.name;
    }
    const Case busy[] = {
        {"time", [] { (void)pc::time(); }},
        {"outportb", [] { pc::outportb(pc::kDacData, 1); }},
        {"enable", [] { pc::enable(); }},
        {"rand", [] { (void)pc::rand(); }},
    };
    for (const Case& c : busy) {
        boot();
        c.poll();
        EXPECT_EQ(pc::machine().now_us(), 0u) << c.name;
    }
}

TEST_F(PcTime, TimeCountsSecondsFromTheStartTime) {
    boot(pc::BootOptions{1'700'000'000, 400 * 1024});
    EXPECT_EQ(pc::time(), 1'700'000'000);
    pass_us(999'999);
    EXPECT_EQ(pc::time(), 1'700'000'000);
    pass_us(1);
    EXPECT_EQ(pc::time(), 1'700'000'001);
    pc::sleep(5);
    EXPECT_EQ(pc::time(), 1'700'000'006);
}

TEST_F(PcTime, BootForTestStartsAFreshClock) {
    pc::boot_for_test(42);
    EXPECT_EQ(pc::time(), 42);
    pc::sleep(3);
    EXPECT_EQ(pc::time(), 45);
    pc::boot_for_test(42);
    EXPECT_EQ(pc::time(), 42);
    EXPECT_EQ(pc::machine().now_us(), 0u);
    EXPECT_EQ(pc::clock(), 0);
}

TEST_F(PcTime, SleepAndDelayLastTheirAmount) {
    struct Case {
        unsigned ms;
        bool seconds;
    };
    const Case cases[] = {{0, false}, {1, false}, {100, false}, {1234, false}, {0, true}, {1, true}, {3, true}};
    for (const Case& c : cases) {
        const std::uint64_t before = pc::machine().now_us();
        if (c.seconds) {
            pc::sleep(c.ms);
        } else {
            pc::delay(c.ms);
        }
        const std::uint64_t want = std::uint64_t{c.ms} * (c.seconds ? 1'000'000 : 1'000);
        EXPECT_EQ(pc::machine().now_us() - before, want) << c.ms << (c.seconds ? " s" : " ms");
    }
}

TEST_F(PcTime, SleepDeliversTicksAndKeysOnTheWay) {
    int seen = 0;
    static int* counter;
    counter = &seen;
    static pc::isr_t old;
    old = pc::getvect(8);
    pc::setvect(8, [] {
        if (pc::machine().ticks() == 5) pc::machine().push_key_byte(0x1E);
        ++*counter;
        old();
    });
    pc::sleep(1);
    EXPECT_EQ(seen, 18);
    EXPECT_EQ(pc::bioskey(1), 0x1E61);
}

TEST_F(PcTime, RetraceComesSeventyTimesASecond) {
    int starts = 0;
    int active_polls = 0;
    bool was = true;  // the first period's retrace is on at boot
    while (pc::machine().now_us() < 10'000'000) {
        const bool now = (pc::inportb(pc::kVgaStatusPort) & 0x08) != 0;
        if (now && !was) ++starts;
        if (now) ++active_polls;
        was = now;
    }
    EXPECT_EQ(starts, 700);
    // About one millisecond of retrace in each period: four slices of 250 us.
    EXPECT_NEAR(active_polls, 700 * 4, 700);
}

TEST_F(PcTime, WaitRetraceWaitsForTheNextPeriod) {
    for (int i = 1; i <= 64; ++i) {
        pc::wait_retrace();
        const std::uint64_t start = (static_cast<std::uint64_t>(i) * 1'000'000 + 69) / 70;
        EXPECT_GE(pc::machine().now_us(), start) << i;
        EXPECT_LT(pc::machine().now_us(), start + pc::kPollSliceUs) << i;
        EXPECT_NE(pc::inportb(pc::kVgaStatusPort) & 0x08, 0) << i;
    }
    // Sixty-four fade steps: about 0.91 s.
    EXPECT_NEAR(static_cast<double>(pc::machine().now_us()), 64e6 / 70, 2 * pc::kPollSliceUs);
}

// What a wait and a poll tell the clock. A clock that sleeps may sleep until the moment a rest
// names, so that moment must never lie past the next tick, a pending key byte or the wait's own
// end; and the host hears of every wait's nap first. The clock here moves exactly as the virtual
// clock does and keeps what it was told.
class TellingClock final : public pc::Clock {
public:
    struct Nap {
        std::uint64_t at, until;
    };
    std::uint64_t now_us() override { return t_; }
    void rest(std::uint64_t us) override { t_ += us; }
    void rest_idle(std::uint64_t us, std::uint64_t until) override {
        naps.push_back({t_, until});
        t_ += us;
    }
    void rest_poll(std::uint64_t us, std::uint64_t until) override {
        polls.push_back({t_, until});
        t_ += us;
    }
    std::vector<Nap> naps, polls;
private:
    std::uint64_t t_ = 0;
};

struct NapHost final : pc::Host {
    std::uint64_t key_at = UINT64_MAX;  // when to type a key
    int told = 0;
    void on_idle_poll(pc::Machine& m) override {
        if (m.now_us() >= key_at) {
            m.push_key_byte(0x1E);
            m.push_key_byte(0x9E);
            key_at = UINT64_MAX;
        }
    }
    void before_nap(pc::Machine&) override { ++told; }
};

std::uint64_t next_tick_after(std::uint64_t us) { return pc::tick_start_us(pc::ticks_at_us(us) + 1); }

TEST(PcWaits, NapsNeverReachPastTheNextThingThatCanHappen) {
    struct Case {
        const char* name;
        void (*wait)();
        std::uint64_t end;   // the wait's own end, or 0
        bool peek;           // polls the program sees: never a wait's nap
        std::uint64_t first; // what the first nap (or poll) must name
    };
    const Case cases[] = {
        {"getch until a key at 300 ms", [] { (void)pc::getch(); }, 0, false, 54926},
        {"delay 30 ms", [] { pc::delay(30); }, 30000, false, 30000},
        {"sleep 1 s", [] { pc::sleep(1); }, 1000000, false, 54926},
        {"wait for the retrace", [] { pc::wait_retrace(); }, 14286, false, 14286},
        {"peeks and the clock for 320 ms", [] { while (pc::machine().now_us() < 320000) { (void)pc::bioskey(1); (void)pc::clock(); } }, 0, true, 54926},
        {"delay 100 ms with interrupts off", [] { pc::disable(); pc::delay(100); pc::enable(); }, 100000, false, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TellingClock clock;
        NapHost host;
        host.key_at = 300000;
        pc::boot(&host, clock);
        c.wait();
        if (c.peek) {
            EXPECT_TRUE(clock.naps.empty()) << "a poll the program sees was taken for a wait";
            ASSERT_FALSE(clock.polls.empty());
            EXPECT_EQ(clock.polls.front().until, c.first);
            // Between the press and its release only a millisecond lies, as the wire carries them.
            bool key_pending_seen = false;
            for (const TellingClock::Nap& n : clock.polls) {
                EXPECT_LE(n.until, next_tick_after(n.at)) << "past a tick, at " << n.at;
                if (n.at > 300000 && n.at < 300000 + pc::kKeyByteGapUs) {
                    key_pending_seen = true;
                    EXPECT_LE(n.until, 300000 + pc::kKeyByteGapUs) << "past the release, at " << n.at;
                }
            }
            EXPECT_TRUE(key_pending_seen);
            continue;
        }
        ASSERT_FALSE(clock.naps.empty());
        EXPECT_EQ(clock.naps.front().until, c.first);
        EXPECT_EQ(host.told, static_cast<int>(clock.naps.size()));
        const bool ticks_count = std::string(c.name).find("interrupts off") == std::string::npos;
        for (const TellingClock::Nap& n : clock.naps) {
            EXPECT_GE(n.until, n.at + 2000) << "a nap too short to be one, at " << n.at;
            if (ticks_count) {
                EXPECT_LE(n.until, next_tick_after(n.at)) << "past a tick, at " << n.at;
            }
            if (c.end != 0) {
                EXPECT_LE(n.until, c.end) << "past the wait's end, at " << n.at;
            }
        }
    }
    pc::boot_for_test();
}

// A press and its release queued together: while the release is only a millisecond off the
// machine takes plain slices, and naps again once it has gone in.
TEST(PcWaits, AQueuedKeyByteIsNotSleptThrough) {
    TellingClock clock;
    NapHost host;
    pc::boot(&host, clock);
    host.key_at = 100000;
    (void)pc::getch();
    EXPECT_EQ(pc::machine().now_us(), 100000u);
    EXPECT_EQ(pc::machine().pending_key_bytes(), 1u);
    const std::size_t before = clock.naps.size();
    pc::delay(20);
    EXPECT_EQ(pc::machine().pending_key_bytes(), 0u);
    ASSERT_GT(clock.naps.size(), before);
    EXPECT_GE(clock.naps[before].at, 100000u + pc::kKeyByteGapUs) << "a nap while the release waited";
    EXPECT_EQ(clock.naps.back().until, 120000u);
    pc::boot_for_test();
}

TEST(PcRealClock, MovesOnlyByItsRestsAndStandsStillWhilePaused) {
    pc::RealClock c;
    EXPECT_EQ(c.now_us(), 0u);
    c.rest(250);
    c.rest(250);
    EXPECT_EQ(c.now_us(), 500u);  // the machine's own time, not the host's
    c.pause();
    c.pause();  // a second pause changes nothing
    c.rest(0);
    EXPECT_EQ(c.now_us(), 500u);
    c.resume();
    c.resume();
    c.rest_idle(250, 2000);  // a wait skips its empty slices: on at the one that sees its end
    EXPECT_EQ(c.now_us(), 2000u);
}

}  // namespace
