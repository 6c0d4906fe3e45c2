// The machine in real time: its emulated time depends only on what it was given, never on how
// fast the host runs or when the host's clock lets it go on, and it keeps pace with that clock.
#include <algorithm>
#include <string>
#include <vector>

#include "pc_support.hpp"

namespace {

// The host's clock, made up: it moves by the host's own work at every poll, by stalls, and by
// the machine's naps, which the arrival of a key cuts short.
struct Wall {
    std::uint64_t now = 5'000'000;
    std::uint64_t work_us = 0;      // the host's cost of one idle poll
    std::uint64_t stall_every = 0;  // every so many polls the host stops ...
    std::uint64_t stall_us = 0;     // ... for this long
    std::uint64_t oversleep_us = 0; // every nap lasts this much longer than asked
    std::vector<std::uint64_t> keys_at;  // when the player presses (and at once releases) a key
    std::size_t next_key = 0;
    std::uint64_t polls = 0;
};

class FakePaced final : public pc::PacedClock {
public:
    explicit FakePaced(Wall& w) : PacedClock(10000, 50000), w_(w) {}
    std::vector<std::uint64_t> slept;  // the host's clock at every nap's start
protected:
    std::uint64_t wall_us() override { return w_.now; }
    void nap(std::uint64_t us) override {
        slept.push_back(w_.now);
        const std::uint64_t end = w_.now + us + w_.oversleep_us;
        if (w_.next_key < w_.keys_at.size() && w_.keys_at[w_.next_key] < end) {
            w_.now = std::max(w_.now, w_.keys_at[w_.next_key]);  // the key wakes the machine
            return;
        }
        w_.now = end;
    }
private:
    Wall& w_;
};

struct Stamp {
    std::uint64_t us;
    std::uint8_t byte;
};

// Hands the machine each key once the host's clock has reached it, and notes when the machine took it.
struct WallHost final : pc::Host {
    explicit WallHost(Wall& w) : w_(w) {}
    std::vector<Stamp> taken;
    void on_idle_poll(pc::Machine& m) override {
        ++w_.polls;
        w_.now += w_.work_us;
        if (w_.stall_every != 0 && w_.polls % w_.stall_every == 0) w_.now += w_.stall_us;
        while (w_.next_key < w_.keys_at.size() && w_.keys_at[w_.next_key] <= w_.now) {
            const std::uint8_t scan = static_cast<std::uint8_t>(0x1E + w_.next_key);  // a, s, d, ...
            for (std::uint8_t b : {scan, static_cast<std::uint8_t>(scan | 0x80)}) {
                m.push_key_byte(b);
                taken.push_back({m.now_us(), b});
            }
            ++w_.next_key;
        }
    }
private:
    Wall& w_;
};

// Hands the machine the same bytes at the same emulated moments (a recording played again), and
// says when the next is due.
struct StampHost final : pc::Host {
    std::vector<Stamp> bytes;
    std::size_t next = 0;
    void on_idle_poll(pc::Machine& m) override {
        while (next < bytes.size() && bytes[next].us <= m.now_us()) m.push_key_byte(bytes[next++].byte);
    }
    std::uint64_t next_input_us() const override { return next < bytes.size() ? bytes[next].us : UINT64_MAX; }
};

// A little of everything the game does: a busy loop of the clock and peeks, a timed sleep, a
// wait for a key, waits for the retrace, a delay. Everything it sees goes into the trace.
std::vector<std::int64_t> routine() {
    std::vector<std::int64_t> t;
    const auto note = [&t] {
        t.push_back(pc::clock());
        t.push_back(static_cast<std::int64_t>(pc::machine().now_us()));
    };
    for (int i = 0; i < 2000; ++i) {
        note();
        if (pc::kbhit() != 0) t.push_back(pc::bioskey(0));
    }
    pc::sleep(1);
    note();
    t.push_back(pc::getch());
    note();
    t.push_back(pc::getch());
    note();
    for (int i = 0; i < 5; ++i) {
        pc::wait_retrace();
        note();
    }
    pc::delay(30);
    note();
    return t;
}

TEST(PcPacing, ARunReplaysOnTheVirtualClockWhateverTheHostDid) {
    struct Case {
        const char* name;
        Wall wall;
    };
    const std::vector<std::uint64_t> keys = {5'120'000, 5'700'000, 5'703'000, 6'900'000, 7'450'000};
    const Case cases[] = {
        {"a quick host", Wall{.stall_every = 0, .stall_us = 0, .oversleep_us = 0, .keys_at = keys}},
        {"a host slower than the machine", Wall{.work_us = 400, .keys_at = keys}},
        {"a host that stalls now and then", Wall{.stall_every = 700, .stall_us = 30'000, .keys_at = keys}},
        {"a host that stops for long", Wall{.stall_every = 3000, .stall_us = 400'000, .keys_at = keys}},
        {"naps that last longer than asked", Wall{.oversleep_us = 3000, .keys_at = keys}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        FakePaced clock(c.wall);
        WallHost host(c.wall);
        pc::boot(&host, clock);
        const std::vector<std::int64_t> real = routine();
        ASSERT_EQ(host.taken.size(), 2 * keys.size());

        StampHost again;
        again.bytes = host.taken;
        pc::VirtualClock virtual_clock;
        pc::boot(&again, virtual_clock);
        const std::vector<std::int64_t> replayed = routine();

        // Watched in real time, the recording plays the same: no nap runs past its next key.
        Wall watch_wall;
        FakePaced watch_clock(watch_wall);
        StampHost watched;
        watched.bytes = host.taken;
        pc::boot(&watched, watch_clock);
        EXPECT_EQ(routine(), replayed);
        EXPECT_EQ(replayed.size(), real.size());
        for (std::size_t i = 0; i < std::min(real.size(), replayed.size()); ++i)
            if (real[i] != replayed[i]) {
                ADD_FAILURE() << "the runs part at step " << i << ": " << real[i] << " on the real clock, " << replayed[i] << " replayed";
                break;
            }
    }
    pc::boot_for_test();
}

TEST(PcPacing, KeepsPaceWithTheHostsClockAndSleepsOncePerStretch) {
    Wall wall{};
    FakePaced clock(wall);
    WallHost host(wall);
    pc::boot(&host, clock);
    const std::uint64_t start = wall.now;
    // Play's loop: the clock, again and again, for 50 ticks.
    while (pc::clock() < 50) {
    }
    const std::uint64_t emulated = pc::machine().now_us();
    EXPECT_NEAR(static_cast<double>(wall.now - start), static_cast<double>(emulated), 10000.0);
    // A sleep at most every 10 ms, and one at each tick: a few per tick, not one a millisecond.
    EXPECT_LE(clock.slept.size(), 50u * 7);
    EXPECT_GE(clock.slept.size(), 50u);

    // A wait for a key sleeps once a tick.
    const std::size_t before = clock.slept.size();
    wall.keys_at = {wall.now + 1'000'000};
    const std::uint64_t t0 = pc::machine().now_us();
    (void)pc::getch();
    const std::uint64_t waited = pc::machine().now_us() - t0;
    EXPECT_NEAR(static_cast<double>(waited), 1e6, 2 * pc::kPollSliceUs) << "the key comes in where the host's clock stood";
    EXPECT_LE(clock.slept.size() - before, 20u);
    pc::boot_for_test();
}

TEST(PcPacing, ShortLagsAreCaughtUpAndLongOnesGivenUp) {
    for (const std::uint64_t stall : {20'000u, 300'000u}) {
        SCOPED_TRACE(stall);
        Wall wall{.stall_every = 2000, .stall_us = stall, .oversleep_us = 0, .keys_at = {}};
        FakePaced clock(wall);
        WallHost host(wall);
        pc::boot(&host, clock);
        const std::uint64_t start = wall.now;
        while (pc::clock() < 36) {  // about 2 s: 2000 polls = 500 ms apart, so 3 or 4 stalls
        }
        const double behind = static_cast<double>(wall.now - start) - static_cast<double>(pc::machine().now_us());
        if (stall < 50'000) {
            EXPECT_LT(behind, 15'000.0) << "a short stall must be made up";
        } else {
            EXPECT_GT(behind, 3 * 250'000.0) << "a long stall must be let go, not raced through";
        }
    }
    pc::boot_for_test();
}

}  // namespace
