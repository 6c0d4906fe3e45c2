// The interval check and the rate check, on the virtual clock: every call reads the clock once,
// an idle poll of a quarter of a millisecond, so about 219 calls fit in one tick.
#include <string>
#include <vector>

#include "platform/interval.hpp"
#include "support/fixture.hpp"

namespace {

using pwtest::MachineTest;
class Checks : public MachineTest {};

std::int32_t ticks() { return pc::machine().ticks(); }

// Polls until the BIOS tick count has reached `t` (the first poll of that tick).
void to_tick(std::int32_t t) {
    while (ticks() < t) (void)pc::clock();
}

// ---- _clchk ----------------------------------------------------------------------------------

struct ClStep {
    std::int32_t tick;  // moved to before the call
    int answer;
};
struct ClCase {
    const char* name;
    pw::sint cl;
    std::vector<ClStep> steps;
};
void PrintTo(const ClCase& c, std::ostream* os) { *os << c.name; }

class ClChk : public MachineTest, public ::testing::WithParamInterface<ClCase> {};

TEST_P(ClChk, AnswersAsTheTicksPass) {
    const ClCase& c = GetParam();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        to_tick(c.steps[i].tick);
        ASSERT_EQ(pw::_clchk(7, c.cl), c.steps[i].answer) << "step " << i << " at tick " << c.steps[i].tick;
        ASSERT_EQ(ticks(), c.steps[i].tick) << "the call left its tick";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Interval, ClChk,
    ::testing::Values(
        // Three ticks after an answer 1 the next one comes, and not before.
        ClCase{"three_ticks", 3, {{5, 1}, {5, 0}, {6, 0}, {7, 0}, {8, 1}, {8, 0}, {10, 0}, {11, 1}}},
        // A never-used slot holds 0: it answers once the program has run n ticks.
        ClCase{"never_used", 4, {{0, 0}, {1, 0}, {3, 0}, {4, 1}, {4, 0}}},
        // A long rest gives one answer, not one per interval missed; the next counts from it.
        ClCase{"rested_once", 2, {{2, 1}, {40, 1}, {40, 0}, {41, 0}, {42, 1}}},
        ClCase{"zero_every_call", 0, {{0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}}},
        ClCase{"negative_every_call", -5, {{0, 1}, {0, 1}, {3, 1}}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Checks, ClChkZeroMarksTheCurrentTick) {
    to_tick(20);
    ASSERT_EQ(pw::_clchk(15, 0), 1);
    // The mark is this tick: a wait of one tick from it holds until the next tick.
    EXPECT_EQ(pw::_clchk(15, 1), 0);
    to_tick(21);
    EXPECT_EQ(pw::_clchk(15, 1), 1);
}

TEST_F(Checks, ClChkSlotsAreApart) {
    to_tick(3);
    ASSERT_EQ(pw::_clchk(0, 3), 1);
    EXPECT_EQ(pw::_clchk(31, 3), 1);  // slot 31 has its own memory
    EXPECT_EQ(pw::_clchk(0, 3), 0);
    EXPECT_EQ(pw::_michk(0, 1), 1);   // and the rate slots theirs
}

TEST_F(Checks, ChecksOutsideTheirTablesNeverHoldACallerUp) {
    to_tick(2);
    for (pw::sint s : {pw::sint{-1}, pw::sint{32}, pw::sint{1000}}) EXPECT_EQ(pw::_clchk(s, 50), 1) << s;
    for (pw::sint s : {pw::sint{-1}, pw::sint{16}, pw::sint{1000}}) EXPECT_EQ(pw::_michk(s, 50), 1) << s;
    // Nothing was written beside the tables: the real slots are as they were.
    EXPECT_EQ(pw::_clchk(31, 50), 0);
    EXPECT_EQ(pw::_clchk(0, 50), 0);
}

// ---- _michk ----------------------------------------------------------------------------------

struct MiCase {
    const char* name;
    pw::sint num;
    int calls_per_tick;
    std::vector<std::vector<int>> answers;  // per tick, from tick 1 on
};
void PrintTo(const MiCase& c, std::ostream* os) { *os << c.name; }

class MiChk : public MachineTest, public ::testing::WithParamInterface<MiCase> {};

TEST_P(MiChk, GivesItsBurstAtTheStartOfATick) {
    const MiCase& c = GetParam();
    for (std::size_t t = 0; t < c.answers.size(); ++t) {
        const auto tick = static_cast<std::int32_t>(t + 1);
        to_tick(tick);
        std::vector<int> got;
        for (int i = 0; i < c.calls_per_tick; ++i) got.push_back(pw::_michk(3, c.num));
        ASSERT_EQ(ticks(), tick) << "the calls did not fit in one tick";
        EXPECT_EQ(got, c.answers[t]) << "tick " << tick;
    }
}

std::vector<int> burst(int ones, int calls) {
    std::vector<int> v(static_cast<std::size_t>(calls), 0);
    for (int i = 0; i < ones; ++i) v[static_cast<std::size_t>(i)] = 1;
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Rate, MiChk,
    ::testing::Values(
        MiCase{"three_of_a_hundred", 3, 100, {burst(3, 100), burst(3, 100), burst(3, 100), burst(3, 100)}},
        MiCase{"zero_never", 0, 50, {burst(0, 50), burst(0, 50), burst(0, 50)}},
        // Once a tick the counter stays at 2: every later call only moves the mark.
        MiCase{"two_once_a_tick", 2, 1, {{1}, {1}, {0}, {0}, {0}, {0}}},
        // Twice a tick: one tick gives both, the next ends the burst and clears: one a tick.
        MiCase{"two_twice_a_tick", 2, 2, {{1, 1}, {0, 0}, {1, 1}, {0, 0}, {1, 1}}},
        MiCase{"exactly_num_plus_two", 4, 6, {burst(4, 6), burst(4, 6), burst(4, 6)}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Checks, MiChkALoweredCountStillEndsTheBurst) {
    // A fast level leaves the counter at 6; the next level asks for 2 a tick.
    to_tick(1);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(pw::_michk(0, 7), 1);
    to_tick(2);
    int ones_now = 0;
    for (int i = 0; i < 80; ++i) ones_now += pw::_michk(0, 2);
    EXPECT_EQ(ones_now, 0) << "a counter above the count ends the burst at once";
    for (std::int32_t t = 3; t < 12; ++t) {
        to_tick(t);
        int ones = 0;
        for (int i = 0; i < 80; ++i) ones += pw::_michk(0, 2);
        EXPECT_EQ(ones, 2) << "tick " << t;
    }
}

TEST_F(Checks, MiChkBurstRunsOnAcrossTicksWithFewCalls) {
    // One call a tick with num 3: the burst spans three ticks, then the mark moves every tick.
    std::vector<int> got;
    for (std::int32_t t = 1; t <= 6; ++t) {
        to_tick(t);
        got.push_back(pw::_michk(9, 3));
    }
    EXPECT_EQ(got, (std::vector<int>{1, 1, 1, 0, 0, 0}));
}

}  // namespace
