// The timer tick handler on the virtual clock: which colours move on which tick, and that the
// BIOS still gets every tick.
#include <array>
#include <vector>

#include "gfx/palanim.hpp"
#include "gfx/palette.hpp"
#include "platform/timer.hpp"
#include "support/fixture.hpp"
#include "well/board.hpp"

namespace {

std::int32_t ticks() { return pc::machine().ticks(); }
void to_tick(std::int32_t t) {
    while (ticks() < t) (void)pc::clock();
}
std::array<std::uint8_t, 3> dac_entry(int n) {
    const std::uint8_t* d = pc::dac();
    return {d[3 * n], d[3 * n + 1], d[3 * n + 2]};
}
std::vector<std::uint8_t> dac_all() { return std::vector<std::uint8_t>(pc::dac(), pc::dac() + 768); }

constexpr std::uint8_t kRamp[20] = {45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44};

class Timer : public pwtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Six water colours told apart by their red level, and the red background ramp.
        pw::_palette water[6];
        for (int i = 0; i < 6; ++i) water[i] = pw::_palette{static_cast<pw::schar>(10 + i), 0, 20};
        pw::_setpalettes(2, 7, water);
        pw::backpal(0, 0);
    }
    void TearDown() override { pw::endsyscl(); }

    // Water steps so far, as read from entry 2: it shows the colour of entry 2 + steps.
    static int water_steps() { return (dac_entry(2)[0] - 10 + 6) % 6; }
    // Background steps so far, as read from entries 8 to 27.
    static int ramp_steps() {
        for (int k = 0; k < 20; ++k) {
            bool match = true;
            for (int i = 0; i < 20 && match; ++i) match = dac_entry(8 + i)[0] == kRamp[(i + k) % 20];
            if (match) return k;
        }
        return -1;
    }
};

TEST_F(Timer, WithSysOnTheRampMovesEveryTickAndTheWaterEveryFourth) {
    pw::sys = 1;
    const std::int32_t t0 = ticks();
    pw::startsyscl();
    ASSERT_TRUE(pw::timer_installed());
    for (int k = 1; k <= 50; ++k) {
        to_tick(t0 + k);
        ASSERT_EQ(pw::timer_clock08(), static_cast<pw::ulong>(k));
        EXPECT_EQ(ramp_steps(), k % 20) << "tick " << k;
        EXPECT_EQ(water_steps(), (k / 4) % 6) << "tick " << k;
    }
}

TEST_F(Timer, WithSysOffNoColourMovesButTheBiosStillCounts) {
    pw::sys = 0;
    const auto before = dac_all();
    const std::int32_t t0 = ticks();
    pw::startsyscl();
    to_tick(t0 + 30);
    EXPECT_EQ(dac_all(), before);
    EXPECT_EQ(pw::timer_clock08(), 30u);
    // The BIOS tick count, which clock() reads, went on tick by tick: the handler chains.
    EXPECT_EQ(ticks(), t0 + 30);
}

TEST_F(Timer, SysBackOnAfterAPauseStepsTheWaterAtOnce) {
    pw::sys = 1;
    const std::int32_t t0 = ticks();
    pw::startsyscl();
    to_tick(t0 + 5);  // a water step at tick 4
    ASSERT_EQ(water_steps(), 1);
    pw::sys = 0;
    to_tick(t0 + 14);
    ASSERT_EQ(water_steps(), 1);
    pw::sys = 1;
    to_tick(t0 + 15);
    EXPECT_EQ(water_steps(), 2);
    EXPECT_EQ(ramp_steps(), 6);  // five steps before the pause and one now
    to_tick(t0 + 18);
    EXPECT_EQ(water_steps(), 2);
    to_tick(t0 + 19);
    EXPECT_EQ(water_steps(), 3);
}

TEST_F(Timer, TheWaterTestHoldsAcrossTheWrapOfTheCount) {
    pw::sys = 1;
    pw::startsyscl();
    pw::set_timer_counts(0xFFFFFFFEu, 0xFFFFFFFEu);
    const std::int32_t t0 = ticks();
    for (int k = 1; k <= 3; ++k) {
        to_tick(t0 + k);
        EXPECT_EQ(water_steps(), 0) << "tick " << k;
    }
    to_tick(t0 + 4);
    EXPECT_EQ(pw::timer_clock08(), 2u);
    EXPECT_EQ(water_steps(), 1);
    to_tick(t0 + 8);
    EXPECT_EQ(water_steps(), 2);
}

TEST_F(Timer, RemovalPutsThePreviousHandlerBack) {
    pw::endsyscl();  // not installed: nothing to do
    EXPECT_EQ(pc::getvect(8), pc::bios_isr08());
    pw::startsyscl();
    EXPECT_NE(pc::getvect(8), pc::bios_isr08());
    pw::startsyscl();  // a second install must not make the handler its own previous one
    const std::int32_t t0 = ticks();
    to_tick(t0 + 1);
    EXPECT_EQ(pw::timer_clock08(), 1u);
    pw::endsyscl();
    EXPECT_FALSE(pw::timer_installed());
    EXPECT_EQ(pc::getvect(8), pc::bios_isr08());
    to_tick(t0 + 5);
    EXPECT_EQ(pw::timer_clock08(), 1u);
}

}  // namespace
