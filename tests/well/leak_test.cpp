// The scan after every rise: water over a pipe's top, water at a side opening, the bottom, open
// pipe ends and the full start column; and the spill that shows a leak.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "well_support.hpp"

namespace {

using namespace welltest;

class Leak : public WellTest {
protected:
    pwtest::TempDir dir_;
    std::vector<uchar> before_;
    void SetUp() override {
        WellTest::SetUp();
        write_water_bank();
        for (int c = 0; c < 7; ++c) column(c, {pw::kMarker});
        pwtest::advance_ticks(3);  // the spill's slot has rested: its first frame shows at once
    }
    sint scan() {
        before_ = snapshot();
        return pw::endconti();
    }
    bool unchanged() const { return snapshot() == before_; }
    static bool same_row(int x1, int x2, int row, const std::vector<uchar>& before) {
        for (int px = x1; px <= x2; ++px)
            if (pixel(px, row) != before[static_cast<std::size_t>(row * 320 + px)]) return false;
        return true;
    }
};

TEST_F(Leak, WaterRisingOutOfAPipeTopLeaksOverItsColumn) {
    column(2, {2});
    pw::wthighy = 18;  // still inside row 0
    EXPECT_EQ(scan(), 0);
    EXPECT_TRUE(unchanged());
    pw::wthighy = 19;  // the first pixel row of row 1
    const std::int32_t t0 = pc::clock();
    EXPECT_EQ(scan(), 3);
    const std::int32_t ticks = pc::clock() - t0;
    // Drawn 13 pixels left of the column, 18 rows above the water line.
    EXPECT_TRUE(spill_at(20 * 2 + 87, 170 - 19 - 18, before_));
    EXPECT_GE(ticks, 17);
    EXPECT_LE(ticks, 18);
}

struct SideCase {
    const char* what;
    int pipe_column;   // the tee's column
    int tee_code;      // 11: open left, right and top; 13: left, right and bottom
    int spill_left;
};

TEST_F(Leak, WaterReachingASideOpeningLeaksIntoTheEmptyCell) {
    const SideCase cases[] = {
        // A tee against the left wall facing an empty cell on its right: the spill starts at the
        // tee's own left edge (the empty cell's left neighbour).
        {"opening to the right", 0, 11, 100},
        // Against the right wall, facing an empty cell on its left: the spill starts at the
        // empty cell.
        {"opening to the left", 6, 11, 200},
    };
    for (const SideCase& sc : cases) {
        SCOPED_TRACE(sc.what);
        pwtest::TempDir here;
        reset_machine();
        write_water_bank();
        pwtest::advance_ticks(3);
        for (int c = 0; c < 7; ++c) column(c, {pw::kMarker, pw::kMarker});
        column(sc.pipe_column, {2, 2, sc.tee_code});
        pw::wthighy = 42;
        EXPECT_EQ(scan(), 0) << "row 2's middle band is not reached below 43";
        EXPECT_TRUE(unchanged());
        pw::wthighy = 43;
        EXPECT_EQ(scan(), 3);
        EXPECT_TRUE(spill_at(sc.spill_left, 170 - 43 - 18, before_));
    }
}

TEST_F(Leak, WaterOverAPipeTopIsFoundBeforeWaterAtASideOpening) {
    column(0, {2, 2, 11});                  // a tee whose right faces an empty cell in row 2
    column(1, {pw::kMarker, pw::kMarker});
    column(5, {2, 2});                      // a pipe whose top opens into row 2
    pw::wthighy = 43;
    EXPECT_EQ(scan(), 3);
    EXPECT_TRUE(spill_at(20 * 5 + 87, 170 - 43 - 18, before_));
}

TEST_F(Leak, AnEmptyCellBetweenTwoOpeningsSpillsFromItsLeftNeighbour) {
    column(1, {pw::kMarker, pw::kMarker, 6});  // open right and bottom: no opening toward column 0
    column(2, {pw::kMarker, pw::kMarker, 1});
    column(3, {pw::kMarker, pw::kMarker});
    column(4, {pw::kMarker, pw::kMarker, 1});
    pw::wthighy = 43;
    EXPECT_EQ(scan(), 3);
    EXPECT_TRUE(spill_at(140, 170 - 43 - 18, before_));
}

TEST_F(Leak, ALeakWinsOverTheBottom) {
    column(2, {2});
    pw::surface = 190;
    pw::wthighy = 19;
    EXPECT_EQ(scan(), 3);
    pw::wthighy = 18;
    EXPECT_EQ(scan(), 2);
}

TEST_F(Leak, NoOpenEndWinsTheLevelEvenWithTheStartColumnFull) {
    pw::surface = 185;
    column(6, {240, 240, 240, 240, 240, 240, 240, 240, 240});
    column(1, {2, 14});  // a tee open at its top, under a dead cell
    pw::board[2][2] = pw::kMarker;
    pw::brdhigh[1] = 3;
    EXPECT_EQ(scan(), 3);
    pw::board[2][1] = 3;  // an elbow open at the bottom and left, its left a pipe
    column(0, {2, 1});
    EXPECT_EQ(scan(), 1);
}

struct StartCase {
    int surface;
    sint verdict;
};

TEST_F(Leak, AnOpenEndGoesOnOnlyWhileTheStartColumnHasRoom) {
    // Start column height 7: its top edge is at surface - 126.
    for (const StartCase sc : {StartCase{164, 0}, StartCase{163, 3}, StartCase{180, 0}}) {
        SCOPED_TRACE(sc.surface);
        pw::surface = static_cast<sint>(sc.surface);
        column(6, {240, 240, 240, 240, 240, 240, 240});
        column(0, {2});
        EXPECT_EQ(scan(), sc.verdict);
        EXPECT_TRUE(unchanged());
    }
}

struct EndCase {
    const char* what;
    int code;          // the top piece of column 2, over a vertical pipe
    int right_code;    // the top of column 3, over a dead cell; 0 none
    int left_code;     // the top of column 1, over a dead cell; 0 none
    sint verdict;
};

TEST_F(Leak, TheSideOpeningsOfAColumnsTopPieceAreOpenEnds) {
    const EndCase cases[] = {
        {"elbow right and bottom, empty right", 6, 0, 0, 0},
        {"elbow right and bottom, a piece to its right", 6, 3, 0, 1},
        {"elbow right and bottom, a dead cell to its right", 6, 240, 0, 0},
        {"elbow bottom and left, empty left", 3, 0, 0, 0},
        {"elbow bottom and left, a piece to its left", 3, 0, 6, 1},
        {"horizontal, one side empty", 1, 3, 0, 0},
        {"horizontal, both sides taken", 1, 3, 6, 1},
        {"tee left, right and bottom, both sides taken", 13, 3, 6, 1},
        {"tee left, right and bottom, right empty", 13, 0, 6, 0},
        {"vertical: its top is open", 2, 3, 6, 0},
        {"second-family elbow right and bottom, empty right", 10, 0, 6, 0},
        {"second-family elbow right and bottom, a piece to its right", 10, 3, 0, 1},
        {"second-family elbow bottom and left, empty left", 7, 3, 0, 0},
        {"second-family elbow bottom and left, a piece to its left", 7, 0, 6, 1},
    };
    for (const EndCase& ec : cases) {
        SCOPED_TRACE(ec.what);
        reset_machine();
        for (int c = 0; c < 7; ++c) column(c, {pw::kMarker});
        column(2, {2, ec.code});
        // The neighbours put beside it open only toward column 2 (an elbow bottom and left on
        // the right, right and bottom on the left), so they are no open ends themselves.
        if (ec.right_code) column(3, {pw::kMarker, ec.right_code});
        if (ec.left_code) column(1, {pw::kMarker, ec.left_code});
        EXPECT_EQ(pw::endconti(), ec.verdict);
    }
}

TEST_F(Leak, ASideOpeningUnderAnotherPieceIsLeftToTheWater) {
    // A right-and-bottom elbow covered by a bottom-and-left elbow against the wall; its right
    // side faces the empty cell of a lower column.
    column(0, {2, 6, 3});
    EXPECT_EQ(pw::endconti(), 1);
}

TEST_F(Leak, AFullColumnHasTheOpenWellAboveIt) {
    pw::surface = 185;
    EXPECT_EQ(pw::cell(1, 9), pw::kEmpty);
    column(0, {2, 2, 2, 2, 2, 2, 2, 2, 2});
    EXPECT_EQ(scan(), 0);  // the top pipe is open into row 9
    // Water in row 9 spills over the full column.
    pw::wthighy = 163;
    EXPECT_EQ(scan(), 3);
    EXPECT_TRUE(spill_at(87, 185 - 163 - 18, before_));
    static_assert(sizeof pw::board == 81, "the board stays nine by nine");
}

TEST_F(Leak, ASpillAboveTheTopOfTheScreenIsCutAtTheTop) {
    pw::surface = 185;
    column(0, {2, 2, 2, 2, 2, 2, 2, 2, 2});
    pw::wthighy = 179;  // high in row 9: the frames start 12 rows above the screen
    EXPECT_EQ(scan(), 3);
    EXPECT_TRUE(spill_at(87, 185 - 179 - 18, before_));
}

TEST_F(Leak, ASpillFrameWiderThanTheScreenIsDrawnOnlyOnTheScreen) {
    // Frames of 360 by 4 pixels: a size that fits the record but not the screen.
    std::vector<uchar> bytes(32, 0);
    for (int k = 0; k < 18; ++k) {
        std::vector<uchar> rec(1444, static_cast<uchar>(90 + k));
        rec[0] = 360 & 0xFF;
        rec[1] = 360 >> 8;
        rec[2] = 4;
        rec[3] = 0;
        bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
    std::ofstream("water.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    column(0, {2, 2, 11});
    column(1, {pw::kMarker, pw::kMarker});
    pw::wthighy = 43;
    EXPECT_EQ(scan(), 3);
    const int top = 170 - 43 - 18;
    for (int row = top; row < top + 4; ++row) {
        EXPECT_TRUE(area_is(100, row, 319, row, 90 + 17)) << row;
        EXPECT_TRUE(same_row(0, 99, row, before_)) << row;  // nothing wrapped round
    }
    EXPECT_TRUE(same_row(0, 319, top + 4, before_));
}

TEST_F(Leak, CellsOutsideTheBoardOpenNowhere) {
    EXPECT_EQ(pw::cell(-1, 0), pw::kWall);
    EXPECT_EQ(pw::cell(9, 0), pw::kWall);
    EXPECT_EQ(pw::cell(3, -1), pw::kWall);
    EXPECT_EQ(pw::cell(3, 12), pw::kEmpty);
    EXPECT_EQ(pw::nextchk(-1, 3), 0);  // the left wall
    EXPECT_EQ(pw::nextchk(7, 3), 0);   // the right wall
    EXPECT_EQ(pw::nextchk(2, 5), 1);
    EXPECT_EQ(pw::tmpchk(3, 2, 2), -1);
    EXPECT_EQ(pw::tmpchk(-5, 2, 2), -1);
}

TEST_F(Leak, AShortOrLyingSpillRecordIsNotDrawn) {
    for (int frames : {5, 0}) {
        pwtest::TempDir here;
        reset_machine();
        write_water_bank(frames);
        pwtest::advance_ticks(3);
        for (int c = 0; c < 7; ++c) column(c, {pw::kMarker});
        pw::wthighy = 19;
        column(2, {2});
        EXPECT_EQ(scan(), 3);
        EXPECT_TRUE(spill_at(127, 133, before_, frames));
    }
    pwtest::TempDir here;
    reset_machine();
    write_water_bank(18, 4);
    for (int c = 0; c < 7; ++c) column(c, {pw::kMarker});
    pw::wthighy = 19;
    column(2, {2});
    EXPECT_EQ(scan(), 3);
    // Frame 4 claims 100 x 100 in 1444 bytes: everything but its own pixels is drawn.
    for (int py = 0; py < 30; ++py)
        for (int px = 0; px < 40; ++px)
            if ((px + py) % 18 == 4) {
                ASSERT_EQ(pixel(127 + px, 133 + py), before_[static_cast<std::size_t>((133 + py) * 320 + 127 + px)]);
            }
}

TEST_F(Leak, AMissingSpillBankEndsTheProgram) {
    pwtest::TempDir empty;
    column(2, {2});
    pw::wthighy = 19;
    try {
        (void)pw::endconti();
        ADD_FAILURE() << "the leak went on without its pictures";
    } catch (const pc::ExitProgram& e) {
        EXPECT_EQ(e.status, 1);
    }
}

}  // namespace
