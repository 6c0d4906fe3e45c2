// Tap assist with the real game on the virtual clock: a sideways tap of any length moves the
// piece exactly one column with the assist on; off, short taps are missed as the game has
// always missed them; a held key moves as many columns either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/game_support.hpp"
#include "host/keymap.hpp"
#include "host/tap_assist.hpp"
#include "pc/pc.hpp"
#include "support/tempdir.hpp"
#include "well/board.hpp"

namespace {

constexpr std::uint64_t kMs = 1000;
const std::uint64_t kSlotUs = pc::tick_start_us(2);  // two ticks: from one move slot to the next

// A host that plays one sideways press through the assist, as the window's bridge does, and
// notes the piece's column before the press and well after it.
class TapHost final : public pc::Host {
public:
    TapHost(bool assist, std::uint64_t press_at_us, std::uint64_t length_us)
        : assist_(assist), press_at_(press_at_us), release_at_(press_at_us + length_us) {}

    void on_idle_poll(pc::Machine& m) override {
        const std::uint64_t now = m.now_us();
        if (m.ticks() > 900) throw pc::ExitProgram{124};
        if (entered_ == 0 && m.ticks() >= 100) {  // the intermission's key, then the level plays
            entered_ = 1;
            send(host::make_bytes({0x1C, false}), 13);
        }
        if (entered_ == 1 && m.ticks() >= 101) {
            entered_ = 2;
            send(host::break_bytes({0x1C, false}), 0);
        }
        if (!pressed_ && now >= press_at_) {
            pressed_ = true;
            column_before = pw::x;
            send(host::make_bytes(kLeft), 0);
        }
        if (pressed_ && !released_ && now >= release_at_) {
            released_ = true;
            send(host::break_bytes(kLeft), 0);
        }
        assist_.pass(now, [&m](std::uint8_t b, std::uint8_t ch) { m.push_key_byte(b, ch); });
        if (released_ && !assist_.holding() && now >= release_at_ + 300 * kMs) {
            column_after = pw::x;
            throw pc::ExitProgram{0};
        }
    }

    int column_before = -1, column_after = -1;

private:
    static constexpr host::ScanCode kLeft{0x4B, true};
    void send(const host::KeyBytes& b, std::uint8_t ch) {
        for (std::uint8_t i = 0; i < b.n; ++i) assist_.push(b.bytes[i], i + 1 == b.n ? ch : 0);
    }
    host::TapAssist assist_;
    std::uint64_t press_at_, release_at_;
    int entered_ = 0;
    bool pressed_ = false, released_ = false;
};

// Columns one press of `length` moved the piece, for each of `phases` start times spread over
// two ticks (the game's move slots come every other tick).
std::vector<int> moves(bool assist, std::uint64_t length_us, int phases) {
    pwtest::TempDir dir;
    pwtest::copy_run_files(dir.path());
    std::vector<int> out;
    const std::uint64_t start = pc::tick_start_us(260);
    for (int k = 0; k < phases; ++k) {
        pc::VirtualClock clock;
        TapHost host(assist, start + kSlotUs * static_cast<std::uint64_t>(k) / phases + 37, length_us);
        pwtest::boot_with(host, clock, 1'700'000'000);
        EXPECT_EQ(pwtest::run_program(), 0) << "the run did not reach its end";
        out.push_back(host.column_before - host.column_after);
    }
    return out;
}

int count_of(const std::vector<int>& v, int n) {
    int c = 0;
    for (int m : v) c += m == n ? 1 : 0;
    return c;
}

TEST(TapAssist, EveryTapMovesExactlyOneColumnWithTheAssistOn) {
    constexpr int kPhases = 24;
    for (const int ms : {1, 20, 50, 100}) {
        SCOPED_TRACE(std::to_string(ms) + " ms taps");
        const std::vector<int> on = moves(true, static_cast<std::uint64_t>(ms) * kMs, kPhases);
        const std::vector<int> off = moves(false, static_cast<std::uint64_t>(ms) * kMs, kPhases);
        std::printf("tap %3d ms: one column with the assist %2d of %d, without %2d of %d\n", ms, count_of(on, 1),
                    kPhases, count_of(off, 1), kPhases);
        EXPECT_EQ(count_of(on, 1), kPhases);
        for (int m : off) EXPECT_TRUE(m == 0 || m == 1) << m;
        if (ms == 1) {
            EXPECT_EQ(count_of(off, 1), 0);  // the game's own way: too short to be seen
        }
    }
}

TEST(TapAssist, AHeldKeyMovesTheSameColumnsOnAndOff) {
    for (const int ms : {160, 280}) {
        SCOPED_TRACE(std::to_string(ms) + " ms held");
        EXPECT_EQ(moves(true, static_cast<std::uint64_t>(ms) * kMs, 6), moves(false, static_cast<std::uint64_t>(ms) * kMs, 6));
    }
}

TEST(TapAssist, OffPassesEveryByteAtOnceAndOnHoldsOnlyASidewaysKeysEdges) {
    const std::uint64_t tick10 = pc::tick_start_us(10), clear = host::TapAssist::kClearUs;
    const std::uint64_t mid = tick10 + 20 * kMs;         // well inside tick 10
    const std::uint64_t free = pc::tick_start_us(12) + clear;  // a press in tick 10 may go up from here
    using B = std::vector<std::uint8_t>;
    const struct {
        bool on;
        B bytes;             // pushed at `at`
        std::uint64_t at;
        B passed;            // what has gone through at `at`
    } cases[] = {
        {false, {0xE0, 0x4B, 0xE0, 0xCB}, tick10, {0xE0, 0x4B, 0xE0, 0xCB}},
        {true, {0xE0, 0x4B, 0xE0, 0xCB, 0x1C}, mid, {0xE0, 0x4B, 0xE0}},  // what follows waits behind
        {true, {0xE0, 0x4B, 0xE0, 0xCB}, tick10, {0xE0}},                  // a tick's first moments: the press waits
        {true, {0xE0, 0x4B, 0xE0, 0xCB}, tick10 + clear - 1, {0xE0}},
        {true, {0xE0, 0x4B, 0xE0, 0xCB}, tick10 + clear, {0xE0, 0x4B, 0xE0}},
        {true, {0x4D, 0xCD}, mid, {0x4D}},  // the keypad's 6
        {true, {0x4D, 0x4D, 0x4D, 0xCD}, mid, {0x4D, 0x4D, 0x4D}},  // typematic repeats
        {true, {0x48, 0xC8, 0x50, 0xD0, 0x1E, 0x9E}, tick10, {0x48, 0xC8, 0x50, 0xD0, 0x1E, 0x9E}},  // not sideways
        {true, {0xCB}, mid, {0xCB}},  // a release whose press the assist never saw
    };
    for (const auto& c : cases) {
        host::TapAssist a(c.on);
        B got;
        const auto take = [&](std::uint8_t b, std::uint8_t) { got.push_back(b); };
        for (std::uint8_t b : c.bytes) a.push(b);
        a.pass(c.at, take);
        EXPECT_EQ(got, c.passed);
        const bool held_back = got != c.bytes;
        a.pass(mid, take);  // the press is in by now
        a.pass(free - 1, take);
        if (held_back) {
            EXPECT_NE(got, c.bytes) << "up before the second tick after the press";
        }
        a.pass(free, take);
        EXPECT_EQ(got, c.bytes) << "everything is through once the key has been down long enough";
    }
}

}  // namespace
