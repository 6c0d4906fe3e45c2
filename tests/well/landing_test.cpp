// The check of a landed piece: every kind against every kind of neighbour, the dead cell, the
// piece taken out again with the red flash, and the faster fall that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.hpp"
#include "gfx/palette.hpp"
#include "platform/interval.hpp"
#include "well_support.hpp"

namespace {

using namespace welltest;

enum class Side { Empty, Toward, Away, Marker, Wall };
enum class Under { Up, NotUp, Marker };
enum class Outcome { Stays, Dead, TakenOut };

const char* name(Side s) {
    switch (s) {
        case Side::Empty: return "empty";
        case Side::Toward: return "opens toward it";
        case Side::Away: return "opens away";
        case Side::Marker: return "dead cell";
        case Side::Wall: return "wall";
    }
    return "?";
}
const char* name(Under u) {
    return u == Under::Up ? "opens up" : u == Under::NotUp ? "closed on top" : "dead cell";
}
const char* name(Outcome o) {
    return o == Outcome::Stays ? "stays" : o == Outcome::Dead ? "dead cell" : "taken out";
}

// The rules of acceptance read as a player would: every open side needs a neighbour that takes
// it, every closed side a neighbour that does not open toward it, and a piece with no opening
// underneath must be fed through one of its open sides.
Outcome expected(int kind, Side left, Side right, Under under) {
    auto side_ok = [&](unsigned side, Side n) {
        if (opens(kind, side)) return n == Side::Empty || n == Side::Toward;
        return n != Side::Toward;
    };
    const bool bottom_ok = opens(kind, B) ? under == Under::Up : under != Under::Up;
    const bool fed = opens(kind, B) || (opens(kind, L) && left == Side::Toward) || (opens(kind, R) && right == Side::Toward);
    if (side_ok(L, left) && side_ok(R, right) && bottom_ok && fed) return Outcome::Stays;
    const bool anything_toward = left == Side::Toward || right == Side::Toward || under == Under::Up;
    return anything_toward ? Outcome::TakenOut : Outcome::Dead;
}

// The kinds that have (or lack) an opening on a side, taken in turn so the table meets them all.
int pick(unsigned side, bool with, int n) {
    std::vector<int> kinds;
    for (int k = 0; k < 16; ++k)
        if (opens(k, side) == with) kinds.push_back(k);
    return kinds[static_cast<std::size_t>(n) % kinds.size()];
}

int side_code(Side s, unsigned facing, int n) {
    switch (s) {
        case Side::Toward: return code_of(pick(facing, true, n));
        case Side::Away: return code_of(pick(facing, false, n));
        case Side::Marker: return pw::kMarker;
        default: return 0;
    }
}

class Landing : public WellTest {};

TEST_F(Landing, EveryKindAgainstEveryNeighbourFollowsTheRulesOfAcceptance) {
    const Side sides[] = {Side::Empty, Side::Toward, Side::Away, Side::Marker, Side::Wall};
    const Under unders[] = {Under::Up, Under::NotUp, Under::Marker};
    int n = 0, seen[3] = {0, 0, 0};
    for (int kind = 0; kind < 16; ++kind) {
        for (Side left : sides) {
            for (Side right : sides) {
                if (left == Side::Wall && right == Side::Wall) continue;  // the well is wider than that
                for (Under under : unders) {
                    ++n;
                    reset_machine();
                    const int c = left == Side::Wall ? 0 : right == Side::Wall ? 6 : 3;
                    for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
                    column(c, {under == Under::Up ? code_of(pick(T, true, n)) : under == Under::NotUp ? code_of(pick(T, false, n)) : pw::kMarker});
                    if (c > 0 && left != Side::Empty) column(c - 1, {pw::kMarker, side_code(left, R, n)});
                    if (c < 6 && right != Side::Empty) column(c + 1, {pw::kMarker, side_code(right, L, n)});
                    pw::_palette grey{20, 30, 40};
                    pw::_setpalette(1, &grey);
                    const slong score = pw::score;
                    const sint speed_ticks = pw::dnlvl;

                    land(kind, c);

                    const Outcome want = expected(kind, left, right, under);
                    ++seen[static_cast<int>(want)];
                    SCOPED_TRACE("kind " + std::to_string(kind) + ", left " + name(left) + ", right " + name(right) +
                                 ", below " + name(under) + ": expected " + name(want));
                    const int left_x = 100 + 20 * c, top = pw::surface - 36;
                    EXPECT_EQ(pw::score, score + pw::scdat[kind / 2]);
                    switch (want) {
                        case Outcome::Stays:
                            EXPECT_EQ(pw::board[c + 1][1], code_of(kind));
                            EXPECT_EQ(pw::brdhigh[c], 2);
                            EXPECT_TRUE(tile_at(kind, left_x, top));
                            EXPECT_EQ(pw::dnlvl, speed_ticks);
                            break;
                        case Outcome::Dead:
                            EXPECT_EQ(pw::board[c + 1][1], pw::kMarker);
                            EXPECT_EQ(pw::brdhigh[c], 2);
                            EXPECT_TRUE(out_at(left_x, top));
                            EXPECT_EQ(pw::dnlvl, speed_ticks);
                            break;
                        case Outcome::TakenOut:
                            EXPECT_EQ(pw::board[c + 1][1], 0);
                            EXPECT_EQ(pw::brdhigh[c], 1);
                            EXPECT_TRUE(area_is(left_x, top, left_x + 19, top + 17, kWellColour));
                            EXPECT_EQ(pw::dnlvl, speed_ticks - 1);
                            EXPECT_EQ(pc::dac()[3] + pc::dac()[4] + pc::dac()[5], 0);
                            break;
                    }
                    if (HasFailure()) return;  // one case in full is worth more than a flood
                }
            }
        }
    }
    // The table must reach all three outcomes many times over.
    EXPECT_GT(seen[0], 50);
    EXPECT_GT(seen[1], 50);
    EXPECT_GT(seen[2], 50);
}

TEST_F(Landing, SideTestsAnswerMinusOneForAnUnknownSide) {
    column(3, {2});
    pw::x = 3;
    for (sint op : {sint{-1}, sint{3}, sint{100}}) {
        EXPECT_EQ(pw::blchk(op), -1);
        EXPECT_EQ(pw::notblchk(op), -1);
    }
}

TEST_F(Landing, AnEmptySideSatisfiesBothTestsOfThatSide) {
    for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
    column(3, {pw::kMarker, 2});
    pw::x = 3;
    EXPECT_EQ(pw::blchk(0), 1);
    EXPECT_EQ(pw::notblchk(0), 1);
    EXPECT_EQ(pw::blchk(1), 1);
    EXPECT_EQ(pw::notblchk(1), 1);
    EXPECT_EQ(pw::sidechk(), 0);
}

TEST_F(Landing, AHorizontalPipeWithNothingBesideItBecomesADeadCell) {
    for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
    land(0, 3);
    EXPECT_EQ(pw::board[4][1], pw::kMarker);
    EXPECT_EQ(pw::brdhigh[3], 2);
    EXPECT_TRUE(out_at(160, pw::surface - 36));
}

TEST_F(Landing, APieceClosedTowardAnOpeningIsTakenOutWithAFlashAndAFasterFall) {
    pw::level = 8;
    pw::dnvel(9);
    ASSERT_EQ(pw::chchk, &pw::_clchk);
    for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
    column(3, {2});                    // a vertical pipe opening up under the landing
    pw::_palette before{10, 40, 50};
    pw::_setpalette(1, &before);
    const slong score = pw::score;

    land(0, 3);  // horizontal: closed at the bottom, toward the pipe's opening

    EXPECT_EQ(pw::board[4][1], 0);
    EXPECT_EQ(pw::brdhigh[3], 1);
    EXPECT_EQ(pw::high, 2);  // the greatest height of the level is never lowered
    EXPECT_TRUE(area_is(160, pw::surface - 36, 179, pw::surface - 19, kWellColour));
    EXPECT_TRUE(tile_at(1, 160, pw::surface - 18));
    EXPECT_EQ(pw::score, score + 33);
    // Speed 9 and one rejection: from one pixel a tick by the interval check to one pixel a tick
    // by the rate check.
    EXPECT_EQ(pw::chchk, &pw::_michk);
    EXPECT_EQ(pw::dnlvl, 1);
    pw::_palette now{};
    pw::_getpalette(1, &now);
    EXPECT_EQ(now.R, 0);
    EXPECT_EQ(now.G, 0);
    EXPECT_EQ(now.B, 0);
    EXPECT_EQ(pc::dac()[3], 0);
}

// The flash watched from the machine: entry 1 rises to full red over about a quarter of a second,
// stays there for at least a whole tick, and falls back in about a quarter of a
// second; the cell is erased while the well stands red.
TEST(Flash, RisesHoldsAndFallsByTheClock) {
    struct Sample {
        std::uint64_t us;
        std::int32_t tick;
        int red;
        bool erased;
    };
    struct Watch final : pc::Host {
        std::vector<Sample> samples;
        void on_idle_poll(pc::Machine& m) override {
            const auto f = m.frame();
            const bool erased = f.pixels[150 * 320 + 165] == 1;
            samples.push_back({m.now_us(), m.ticks(), f.dac[3], erased});
        }
    } watch;
    pc::VirtualClock clock;
    pc::boot(&watch, clock);
    ready_well(0);
    for (int k = 0; k < 7; ++k) column(k, {pw::kMarker});
    column(3, {2, 1});  // a horizontal pipe landed on a vertical pipe's opening
    pw::x = 3;
    for (int i = 0; i < 5; ++i) (void)pc::clock();  // somewhere inside a tick
    const std::uint64_t start = clock.now_us();
    watch.samples.clear();

    pw::outsign(1);

    ASSERT_FALSE(watch.samples.empty());
    const Sample* first_full = nullptr;
    const Sample* last_full = nullptr;
    bool erased_at_red = false;
    for (const Sample& s : watch.samples) {
        if (s.red != 63) continue;
        if (first_full == nullptr) first_full = &s;
        last_full = &s;
        erased_at_red = erased_at_red || s.erased;
    }
    ASSERT_NE(first_full, nullptr);
    const Sample* black = nullptr;
    for (const Sample& s : watch.samples)
        if (s.us > last_full->us && s.red == 0 && black == nullptr) black = &s;
    ASSERT_NE(black, nullptr);
    EXPECT_NEAR((first_full->us - start) / 1000.0, 256, 20);
    EXPECT_NEAR((black->us - last_full->us) / 1000.0, 252, 20);
    // At least a whole tick at full red, wherever in its tick the rise ended.
    EXPECT_GE(last_full->us - first_full->us, pc::tick_start_us(1));
    EXPECT_GE(last_full->tick, first_full->tick + 1);
    EXPECT_TRUE(erased_at_red);
    EXPECT_EQ(pc::dac()[3], 0);
}

}  // namespace
