// The game flow: the level tables and the set-up of a level, the end of a level, and the rules of
// the game loop, on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "game_support.hpp"
#include "gfx/palette.hpp"
#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "pc/pc.hpp"
#include "platform/interval.hpp"
#include "platform/multikey.hpp"
#include "scores/scores.hpp"
#include "support/fixture.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace {

using pwtest::pixel;

// A sprite bank of `count` records of `record` bytes; record i is w x h pixels of colour base + i.
void write_bank(const char* name, int count, std::size_t record, int w, int h, int base, std::size_t cut = 0) {
    // The 32-byte bank header stays zero; the records follow it without gaps.
    std::vector<unsigned char> bytes(32, 0);
    for (int i = 0; i < count; ++i) {
        std::vector<unsigned char> rec(record, 0);
        // Width and height are stored low byte first: 200 becomes 200, 0.
        rec[0] = static_cast<unsigned char>(w & 0xFF);
        rec[1] = static_cast<unsigned char>(w >> 8);
        rec[2] = static_cast<unsigned char>(h & 0xFF);
        rec[3] = static_cast<unsigned char>(h >> 8);
        // The second bound lets a test claim more pixels than the record holds. A 200 x 81 header
        // asks for 16,200 pixels, but a 6,484-byte record takes only 6,480 after its four size
        // bytes.
        for (int p = 0; p < w * h && 4 + p < static_cast<int>(record); ++p) rec[4 + static_cast<std::size_t>(p)] = static_cast<unsigned char>(base + i);
        bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
    // cut is the total length of the file, header included, not the number of bytes to drop; 0
    // keeps the file whole.
    if (cut != 0) bytes.resize(cut);
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// rec needs room for 364 bytes: the four-byte size header and 20 x 18 = 360 pixels.
void fill_tile(unsigned char* rec, unsigned char colour) {
    pw::set_record_size(rec, 20, 18);
    std::memset(rec + 4, colour, 360);
}

// Both corners are inclusive, so x from 130 to 209 is a width of 80.
bool area_is(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (pixel(x, y) != colour) return false;
    return true;
}

// ---- the level tables ------------------------------------------------------------------------

class Levels : public pwtest::MachineTest {};

TEST_F(Levels, TablesGiveEachLevelItsFloorWaterSpeedColourAndPicture) {
    struct Row { int surface, water, speed, channel; const char* picture; };
    const Row rows[12] = {
        {170, 30, 1, 1, "scrback1.vor"},  {170, 45, 2, 2, "scrback2.vor"},  {165, 60, 3, 0, "scrback3.vor"},
        {165, 40, 4, 1, "scrback4.vor"},  {160, 55, 5, 2, "scrback1.vor"},  {160, 70, 6, 0, "scrback2.vor"},
        {155, 50, 7, 1, "scrback3.vor"},  {155, 65, 8, 2, "scrback4.vor"},  {150, 80, 9, 0, "scrback1.vor"},
        {150, 60, 10, 1, "scrback2.vor"}, {145, 75, 11, 2, "scrback3.vor"}, {145, 90, 12, 0, "scrback4.vor"},
    };
    for (int lv = 0; lv < 12; ++lv) {
        SCOPED_TRACE(lv);
        EXPECT_EQ(pw::lsur[lv], rows[lv].surface);
        EXPECT_EQ(pw::lwpp[lv], rows[lv].water);
        EXPECT_EQ(pw::ldnl[lv], rows[lv].speed);
        EXPECT_EQ(pw::lcol[lv], rows[lv].channel);
        // Four pictures serve twelve levels in turn: levels 0, 4 and 8 share the first one.
        EXPECT_STREQ(pw::file[lv % 4], rows[lv].picture);
    }
}

TEST_F(Levels, GamelvlSetsTheLevelsValuesAndFallPacing) {
    for (int lv = 0; lv < 12; ++lv) {
        SCOPED_TRACE(lv);
        pw::level = static_cast<pw::sint>(lv);
        // A non-zero height is planted so that the zero expected below must come from gamelvl().
        pw::high = 5;
        pw::gamelvl();
        EXPECT_EQ(pw::high, 0);
        EXPECT_EQ(pw::surface, pw::lsur[lv]);
        EXPECT_EQ(pw::wppl, pw::lwpp[lv]);
        const int speed = pw::ldnl[lv];
        // The pacing changes unit at speed 10. Below it the clock check is used with a shrinking
        // wait: speed 1 gives 9 and speed 9 gives 1. From 10 on the other check takes over with a
        // growing value, so speeds 10 and 12 give 1 and 3.
        if (speed < 10) {
            EXPECT_EQ(pw::chchk, &pw::_clchk);
            EXPECT_EQ(pw::dnlvl, 10 - speed);
        } else {
            EXPECT_EQ(pw::chchk, &pw::_michk);
            EXPECT_EQ(pw::dnlvl, speed - 9);
        }
    }
}

TEST_F(Levels, BottomRowHoldsThreeToFivePipesAndMarkersAndIsDrawn) {
    // Two flat colours tell on the screen which tile was drawn: 77 for a pipe of code 2, 88 for a
    // marker.
    fill_tile(pw::block[0][1], 77);
    fill_tile(pw::out, 88);
    // Fixed seeds make the random rows repeatable, and two hundred of them exercise the limits of
    // three and five pipes.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        pc::srand(seed);
        // The 7s make sure that each column height of 1 was written by brdconfig() and not left
        // over.
        std::memset(pw::brdhigh, 7, sizeof pw::brdhigh);
        pw::brdconfig();
        int pipes = 0;
        for (int c = 0; c < 7; ++c) {
            // The board has a wall column on each side, so well column c is board[c + 1], while
            // brdhigh counts from the first well column.
            const auto code = pw::board[c + 1][0];
            ASSERT_TRUE(code == 2 || code == pw::kMarker) << int(code);
            EXPECT_EQ(pw::brdhigh[c], 1);
            pipes += code == 2;
            const std::uint8_t want = code == 2 ? 77 : 88;
            EXPECT_TRUE(area_is(100 + 20 * c, 172, 119 + 20 * c, 189, want));
        }
        EXPECT_GE(pipes, 3);
        EXPECT_LE(pipes, 5);
    }
}

class LevelNumber : public pwtest::MachineTest {
protected:
    pwtest::TempDir dir;
};

TEST_F(LevelNumber, DrawsTheRecordOfTheLevelFromItsOffset) {
    write_bank("number.bmp", 12, pw::kNumberBytes, 80, 81, 10);
    // The first, a middle and the last record are tried; each has its own colour, so a wrong
    // offset shows as a wrong colour.
    for (int lv : {0, 5, 11}) {
        SCOPED_TRACE(lv);
        pw::level = static_cast<pw::sint>(lv);
        pw::levelnum();
        EXPECT_TRUE(area_is(130, 37, 209, 117, static_cast<std::uint8_t>(10 + lv)));
        // The pixels just left, right and below stay black, which pins the picture to exactly 80 x
        // 81.
        EXPECT_EQ(pixel(129, 37), 0);
        EXPECT_EQ(pixel(210, 117), 0);
        EXPECT_EQ(pixel(130, 118), 0);
    }
    // Level 11's record starts at 32 + 11 x 6484 = 71,356, past the first 64 KB of the file.
    EXPECT_EQ(pw::kBankHeader + 11 * static_cast<long>(pw::kNumberBytes), 71356);
}

TEST_F(LevelNumber, ARecordNotReadWholeOrTooSmallForItsHeaderIsNotDrawn) {
    // The file ends in the middle of level 11's record.
    write_bank("number.bmp", 12, pw::kNumberBytes, 80, 81, 10, 71356 + 3000);
    pw::level = 11;
    pw::levelnum();
    EXPECT_TRUE(area_is(130, 37, 209, 117, 0));
    // Record 10 ends where record 11 begins, so the cut leaves it whole. Its colour, 10 + 10 = 20,
    // stays on the screen and is what the last check of this test relies on.
    pw::level = 10;
    pw::levelnum();
    EXPECT_TRUE(area_is(130, 37, 209, 117, 20));

    // A header that claims more pixels than the record holds.
    write_bank("number.bmp", 12, pw::kNumberBytes, 200, 81, 30);
    pw::level = 3;
    pw::levelnum();
    // Record 3 would have painted 30 + 3 = 33 here; 20 means that the picture from the previous
    // step was left untouched.
    EXPECT_EQ(pixel(135, 40), 20);
}

TEST_F(LevelNumber, AMissingBankEndsTheProgramNamingIt) {
    pw::level = 0;
    // Leaving the program arrives as a thrown pc::ExitProgram, so it can be caught and its status
    // read. A normal return from levelnum() reaches FAIL().
    try {
        pw::levelnum();
        FAIL() << "levelnum went on without number.bmp";
    } catch (const pc::ExitProgram& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_NE(pc::text_screen().find("There is not number.bmp . . .\n"), std::string::npos);
}

// ---- a whole level set-up, with the build's data files -----------------------------------------

class WithData : public ::testing::Test {
protected:
    void SetUp() override {
        pwtest::copy_run_files(dir.path());
        pwtest::boot_with(host, clock, 1'700'000'000);
    }
    // The order matters: screen.dax sets the palette first, and stdpal is then filled from the
    // palette in force.
    void load() {
        pw::_setcon(0x13);
        pw::_loaddax("screen.dax");
        pw::_getpalettes(0, 255, pw::stdpal);
        pw::_load();
    }
    pwtest::TempDir dir;
    pc::VirtualClock clock;
    pwtest::WatchHost host;
};

TEST_F(WithData, InitlvlShowsTheNumberOneSecondThenPaintsItsAreaWithTheWellColour) {
    load();
    std::vector<unsigned char> rec(pw::kNumberBytes);
    ASSERT_EQ(pw::_loadfile("number.bmp", rec.data(), 32, 1, static_cast<pw::uint>(pw::kNumberBytes)), pw::kNumberBytes);
    // The record's pixels that differ from the well colour tell its picture on the screen.
    std::vector<int> probe;
    // Pixels already in the well colour, 1, are skipped because painting the area over would not
    // change them. The stride of 37 does not divide the 80-pixel width, which spreads the probes
    // over different columns.
    for (int i = 0; i < 80 * 81 && probe.size() < 40; i += 37)
        if (rec[4 + static_cast<std::size_t>(i)] != 1) probe.push_back(i);
    ASSERT_FALSE(probe.empty());
    // An index turns into a column and a row of the picture: 200 is column 40, row 2, at (170, 39)
    // on the screen. One differing probe is enough to count the picture as gone.
    auto shown = [&] {
        for (int i : probe)
            if (pixel(130 + i % 80, 37 + i / 80) != rec[4 + static_cast<std::size_t>(i)]) return false;
        return true;
    };
    std::uint64_t on = 0, off = 0;
    // Zero means not seen yet, so each time is taken once: on at the first poll with the full
    // picture, off at the first later poll without it.
    host.poll = [&](pc::Machine& m) {
        if (on == 0 && pw::tank >= 10 && shown()) on = m.now_us();  // once the starting water is in
        if (on != 0 && off == 0 && !shown()) off = m.now_us();
    };
    pw::level = 0;
    pw::initlvl();
    // The picture is painted over right after the pause, with no poll in between.
    if (off == 0 && !shown()) off = pc::machine().now_us();
    ASSERT_NE(on, 0u);
    ASSERT_NE(off, 0u);
    EXPECT_GE(off - on, 1'000'000u - pc::kPollSliceUs);  // seen at the first poll after the draw
    EXPECT_LE(off - on, 1'010'000u);
    EXPECT_TRUE(area_is(130, 37, 209, 117, 1));

    // The rest of the level's start.
    EXPECT_EQ(pw::sys, 1);
    EXPECT_EQ(pw::surface, 170);
    EXPECT_EQ(pw::high, 0);
    EXPECT_EQ(pw::wthighy, 0);
    EXPECT_EQ(pw::tank, 10);
    EXPECT_EQ(pw::blnum, 2);
    EXPECT_EQ(pw::x, 6);
    EXPECT_EQ(pw::y, 18);
    // Columns 0 and 8 are walls over the full height. Only row 0 may hold starting pieces; the
    // eight rows above it must be empty.
    for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(pw::board[0][r], pw::kWall);
        EXPECT_EQ(pw::board[8][r], pw::kWall);
        for (int c = 1; c <= 7; ++c) {
            if (r == 0) {
                EXPECT_TRUE(pw::board[c][0] == 2 || pw::board[c][0] == pw::kMarker);
            } else {
                EXPECT_EQ(pw::board[c][r], 0);
            }
        }
    }
}

TEST_F(WithData, BonusOfLevelZeroAfterTheBottomIsReached) {
    load();
    pw::level = 0;
    pw::initlvl();
    ASSERT_EQ(pw::tank, 10);
    EXPECT_EQ(pwtest::read_text(30, 24, 5, 255), "0090N");

    // The bonus is worked out as (10 - 1) x 10 = 90 for the tank, times the level's water value of
    // 30, which makes 2,700. It is paid in nine steps of 300, taking the score from 1,000 to
    // 3,700.
    pw::score = 1000;
    struct Step { std::int32_t tick; long score; };
    std::vector<Step> steps;
    bool saw_total = false;
    long polls = 0;
    host.poll = [&](pc::Machine& m) {
        // A step is noted when the score differs from the last one noted; the starting 1,000 is
        // left out, so steps holds payments only.
        if (steps.empty() || steps.back().score != pw::score) {
            if (pw::score != 1000) steps.push_back({m.ticks(), static_cast<long>(pw::score)});
        }
        // The full total can be on the screen only before the first payment, so the text is looked
        // for while the score is still 1,000, at every fortieth such poll.
        if (!saw_total && pw::score == 1000 && ++polls % 40 == 0) saw_total = pwtest::read_text(142, 95, 7, 255) == "0002700";
    };
    pw::endprocess(2);
    EXPECT_EQ(pw::end, -1);
    EXPECT_TRUE(saw_total);
    EXPECT_EQ(pwtest::read_text(142, 68, 4, 255), "F=90");
    EXPECT_EQ(pwtest::read_text(142, 77, 4, 255), "W=30");
    EXPECT_EQ(pwtest::read_text(142, 86, 7, 255), "S = F*W");
    EXPECT_EQ(pwtest::read_text(142, 95, 7, 255), "0000000");
    ASSERT_EQ(steps.size(), 9u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].score, 1000 + 300 * static_cast<long>(i + 1));
        if (i > 0) {
            EXPECT_EQ(steps[i].tick, steps[i - 1].tick + 1);
        }
    }
    EXPECT_EQ(pw::score, 3700);
}

// ---- the end of a level, on a well set up in code ----------------------------------------------

class EndOfLevel : public pwtest::MachineTest {
protected:
    void SetUp() override {
        pwtest::MachineTest::SetUp();
        pw::_setcon(0x13);
        for (int r = 0; r < 9; ++r) pw::board[0][r] = pw::board[8][r] = pw::kWall;
        pw::surface = 170;
        pw::wppl = 30;
        pw::tank = 1;  // a bonus of nothing to count
        pw::drumtank(100);
    }
    pwtest::TempDir dir;
};

TEST_F(EndOfLevel, VerdictsOtherThanOneToThreeDoNothing) {
    for (pw::sint op : {0, 4, -1, 100}) {
        SCOPED_TRACE(op);
        std::vector<std::uint8_t> before(pc::vram(), pc::vram() + pc::kShownBytes);
        // An ignored verdict must also take no time, so the clock is compared along with the
        // screen.
        const auto t = pc::machine().now_us();
        pw::endprocess(op);
        EXPECT_EQ(pw::end, 0);
        EXPECT_EQ(pc::machine().now_us(), t);
        EXPECT_EQ(0, std::memcmp(before.data(), pc::vram(), pc::kShownBytes));
    }
}

TEST_F(EndOfLevel, VerdictsOneAndTwoPayTheTankAndThreeShowsTheGameOver) {
    write_bank("end.bmp", 6, pw::kEndFrameBytes, 36, 30, 50);
    pw::tank = 5;
    pw::score = 0;
    pw::endprocess(2);
    EXPECT_EQ(pw::end, -1);
    // The tank counts from 1, so 5 pays for four units: 4 x 10 x 30 = 1,200.
    EXPECT_EQ(pw::score, 4 * 30 * 10);
    // Verdict 2 leaves the water height alone; the final fill belongs to verdict 1, which below
    // raises it to 18 + 5 = 23.
    EXPECT_EQ(pw::wthighy, 0);

    // The previous verdict left end at -1, so it is cleared by hand before the next one.
    pw::end = 0;
    pw::tank = 1;
    pw::high = 1;
    pw::endprocess(1);
    EXPECT_EQ(pw::end, -1);
    EXPECT_EQ(pw::wthighy, 23);

    pw::end = 0;
    const auto t = pc::machine().now_us();
    pw::endprocess(3);
    EXPECT_EQ(pw::end, 1);
    EXPECT_EQ(pixel(110, 46), 50);
    EXPECT_GE(pc::machine().now_us() - t, 2'000'000u);
}

TEST_F(EndOfLevel, FinalFillStopsFivePixelRowsAboveTheTallestColumn) {
    struct Case { int high, start, stop; };
    // The stop is 18 x high + 5: heights 0, 2 and 9 give 5, 41 and 167. Water already at or above
    // that line still rises by one row, as 41 to 42 and 60 to 61 show, so a row is filled before
    // the limit is tested.
    for (const Case c : {Case{2, 0, 41}, Case{2, 41, 42}, Case{2, 60, 61}, Case{0, 0, 5}, Case{9, 100, 167}}) {
        SCOPED_TRACE(c.start);
        pw::high = static_cast<pw::sint>(c.high);
        pw::wthighy = static_cast<pw::sint>(c.start);
        pw::end = 0;
        pw::endprocess(1);
        EXPECT_EQ(pw::wthighy, c.stop);
        EXPECT_EQ(pw::end, -1);
    }
}

TEST_F(EndOfLevel, FinalFillDrawsWaterInThePipesAndFeedsTheTank) {
    // Vertical pipes in columns 0 to 3, markers elsewhere: 24 pixels a row in row 0 only.
    for (int c = 1; c <= 7; ++c) pw::board[c][0] = c <= 4 ? 2 : pw::kMarker;
    pw::high = 1;
    // Three rows bring 72 pixels and one tank step. The expected six steps mean that the 12 above
    // 60 are dropped: carrying them on would make 432 / 60, or seven whole steps.
    pw::endprocess(1);
    EXPECT_EQ(pw::wthighy, 23);
    // 18 rows of 24 pixels, carried until 60 or more: a step every third row.
    EXPECT_EQ(pw::tank, 1 + 6);
    // Water fills the six pixels from 107 to 112 in each pipe, in colours 2 to 7. The pixels on
    // either side must stay black; four pipes of six give the 24 a row.
    for (int c = 0; c < 4; ++c) {
        const int row = 170 - 1;
        const std::uint8_t v = pixel(107 + 20 * c, row);
        EXPECT_GE(v, 2);
        EXPECT_LE(v, 7);
        EXPECT_EQ(pixel(106 + 20 * c, row), 0);
        EXPECT_EQ(pixel(113 + 20 * c, row), 0);
    }
}

TEST_F(EndOfLevel, ARowOfExactlyAHundredPixelsIsWaterForTheTank) {
    // Five horizontal pipes: their middle band takes 5 x 20 = 100 pixels a row.
    for (int c = 1; c <= 7; ++c) pw::board[c][0] = c <= 5 ? 1 : pw::kMarker;
    pw::high = 1;
    pw::endprocess(1);
    // At 100 pixels a single row is already past the 60 that a step needs, so this gain does not
    // depend on rows adding up.
    EXPECT_EQ(pw::tank, 1 + 6);
}

TEST_F(EndOfLevel, GameOverFramesStandInTwoRowsThreeTicksApart) {
    write_bank("end.bmp", 6, pw::kEndFrameBytes, 36, 30, 50);
    // The second row of frames is shifted 10 pixels right and 45 down from the first.
    const int xs[6] = {110, 150, 190, 120, 160, 200};
    const int ys[6] = {46, 46, 46, 91, 91, 91};
    pc::VirtualClock clock;
    pwtest::WatchHost host;
    // This boot replaces the machine that the fixture prepared, so the graphics mode has to be set
    // again.
    pwtest::boot_with(host, clock);
    pw::_setcon(0x13);
    pwtest::advance_ticks(5);  // slot 31 has rested
    std::int32_t seen[6] = {-1, -1, -1, -1, -1, -1};
    // Only the first tick at which a frame's corner shows its own colour is kept; -1 marks a frame
    // not seen yet.
    host.poll = [&](pc::Machine& m) {
        for (int k = 0; k < 6; ++k)
            if (seen[k] < 0 && pixel(xs[k], ys[k]) == 50 + k) seen[k] = m.ticks();
    };
    const std::int32_t start = pc::clock();
    pw::gameend();
    // The last frame is drawn after the last poll of the animation.
    if (seen[5] < 0 && pixel(xs[5], ys[5]) == 55) seen[5] = pc::machine().ticks();
    // The first frame comes without a wait, and the sixth stands 3 x 5 = 15 ticks later.
    EXPECT_EQ(seen[0], start);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(seen[k], seen[0] + 3 * k) << k;
    // All six frames must still be whole at the end, so none wipes out another. The frames are 36
    // wide and 40 apart, so the pixel to the left lies in the gap.
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(area_is(xs[k], ys[k], xs[k] + 35, ys[k] + 29, static_cast<std::uint8_t>(50 + k))) << k;
        EXPECT_NE(pixel(xs[k] - 1, ys[k]), 50 + k);
    }
}

TEST_F(EndOfLevel, AShortGameOverBankShowsTheFramesItHolds) {
    // The file holds three whole frames and 100 bytes of the fourth. Frame 2 is therefore the last
    // one drawn, in colour 50 + 2 = 52, and the places of the fourth and sixth stay black.
    write_bank("end.bmp", 6, pw::kEndFrameBytes, 36, 30, 50, 32 + 3 * pw::kEndFrameBytes + 100);
    pwtest::advance_ticks(5);
    pw::gameend();
    EXPECT_EQ(pixel(190, 46), 52);
    EXPECT_EQ(pixel(120, 91), 0);
    EXPECT_EQ(pixel(200, 91), 0);
}

// ---- the screens -----------------------------------------------------------------------------

TEST(Screens, CreditLinesFillThirtyFourCellsOfTheFont) {
    for (const char* line : pw::credit_lines) {
        ASSERT_EQ(std::strlen(line), 34u);
        for (const char* p = line; *p != '\0'; ++p) {
            // Codes 32 to 95 are the 64 glyphs of the font; a lower-case letter would fall outside
            // it.
            EXPECT_GE(*p, 32);
            EXPECT_LE(*p, 95);
        }
    }
    EXPECT_NE(std::string(pw::credit_lines[0]).find("PIPEWELL"), std::string::npos);
}

}  // namespace
