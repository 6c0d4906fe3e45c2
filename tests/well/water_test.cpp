// The water: the rise after a landing, spent row by row on the pipe pixels, the line drawing and
// its seeding, and the pool at a level's start.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "well_support.hpp"

namespace {

using namespace welltest;

class Water : public WellTest {
protected:
    std::vector<uchar> before_;
    void mark() { before_ = snapshot(); }
    // Every pixel that changed since mark(); each must be a water colour.
    std::set<std::pair<int, int>> wet() const {
        std::set<std::pair<int, int>> out;
        for (int i = 0; i < 64000; ++i) {
            if (pc::vram()[i] == before_[static_cast<std::size_t>(i)]) continue;
            const uchar v = pc::vram()[i];
            EXPECT_TRUE(v >= 2 && v <= 7) << "pixel " << i % 320 << "," << i / 320 << " is " << int(v);
            out.insert({i % 320, i / 320});
        }
        return out;
    }
    static void span(std::set<std::pair<int, int>>& s, int x1, int x2, int row) {
        for (int px = x1; px <= x2; ++px) s.insert({px, row});
    }
};

TEST_F(Water, FourVerticalPipesTakeThirtyPixelsInTwoRows) {
    // Pipes in columns 0, 2, 3, 5; dead cells take nothing.
    for (int c = 0; c < 7; ++c) column(c, {(c == 0 || c == 2 || c == 3 || c == 5) ? 2 : pw::kMarker});
    pw::wppl = 30;
    mark();
    pw::wtpump(0);
    EXPECT_EQ(pw::wthighy, 2);
    std::set<std::pair<int, int>> want;
    for (int c : {0, 2, 3, 5})
        for (int row : {169, 168}) span(want, 107 + 20 * c, 112 + 20 * c, row);
    EXPECT_EQ(wet(), want);  // 8 lines of 6 pixels
}

TEST_F(Water, FivePipesSpendThirtyInOneRow) {
    for (int c = 0; c < 7; ++c) column(c, {c < 5 ? 2 : pw::kMarker});
    pw::wppl = 30;
    mark();
    pw::wtpump(0);
    EXPECT_EQ(pw::wthighy, 1);
    EXPECT_EQ(wet().size(), 30u);
}

TEST_F(Water, ADryBandCostsNothingAndTheWaterCrossesThreeRows) {
    // Horizontal pipes in row 1 hold water only in their middle band.
    for (int c = 0; c < 7; ++c) column(c, {2, 1});
    pw::wthighy = 18;
    pw::wppl = 90;
    mark();
    pw::wtpump(0);
    EXPECT_EQ(pw::wthighy, 21);
    EXPECT_TRUE(wet().empty());
    // The next landing starts above the extra row, still in the dry band.
    pw::wtpump(0);
    EXPECT_EQ(pw::wthighy, 24);
    // From 25 on the middle band takes 140 pixels a row: one row, overspent, then stop.
    pw::wtpump(0);
    EXPECT_EQ(pw::wthighy, 25);
    std::set<std::pair<int, int>> want;
    span(want, 100, 239, 170 - 25);
    EXPECT_EQ(wet(), want);
}

TEST_F(Water, TheLastRowIsDrawnWholeAndTheOverspendIsNotCarried) {
    // Two tees open left, right and top: 20 pixels each across the middle band.
    for (int c = 0; c < 7; ++c) column(c, {pw::kMarker, c == 2 || c == 3 ? 11 : pw::kMarker});
    pw::wthighy = 24;
    pw::wppl = 30;
    mark();
    pw::wtpump(0);  // one row of 40 for a budget of 30
    EXPECT_EQ(pw::wthighy, 25);
    pw::wtpump(0);
    EXPECT_EQ(pw::wthighy, 26);
    std::set<std::pair<int, int>> want;
    for (int row : {145, 144}) span(want, 140, 179, row);
    EXPECT_EQ(wet(), want);
}

TEST_F(Water, BandCodesGiveTheirSpans) {
    // Elbows in row 1 across the middle band: 2 is the left arm, 3 the right arm.
    for (int c = 0; c < 7; ++c) column(c, {pw::kMarker, c == 1 ? 3 : c == 4 ? 6 : pw::kMarker});
    pw::wthighy = 24;
    pw::wppl = 26;
    mark();
    pw::wtpump(0);
    EXPECT_EQ(pw::wthighy, 25);
    std::set<std::pair<int, int>> want;
    span(want, 120, 132, 145);
    span(want, 187, 199, 145);
    EXPECT_EQ(wet(), want);
}

TEST_F(Water, AboveTheBoardNothingHoldsWater) {
    for (int c = 0; c < 7; ++c) column(c, {pw::kMarker});
    pw::wthighy = 170;  // rows 9 and above
    pw::wppl = 30;
    mark();
    pw::wtpump(0);
    EXPECT_EQ(pw::wthighy, 173);
    EXPECT_TRUE(wet().empty());
}

TEST_F(Water, ALevelStartEmptiesTheWellOfWater) {
    pw::wthighy = 40;
    mark();
    pw::wtpump(1);
    EXPECT_EQ(pw::wthighy, 0);
    EXPECT_TRUE(wet().empty());
}

TEST_F(Water, EveryLineSeedsTheGeneratorWithTheSecondEvenWhenItDrawsNothing) {
    pc::srand(5);
    for (int i = 0; i < 7; ++i) (void)pc::rand();
    mark();
    pw::wtline(100, 200, 50, 2);
    const int after = pc::rand();
    EXPECT_TRUE(wet().empty());
    pc::srand(static_cast<unsigned>(pc::time()));
    EXPECT_EQ(after, pc::rand());
}

TEST_F(Water, ALineGivesEveryPixelARandomWaterColourFromTheSecond) {
    mark();
    pw::wtline(110, 129, 60, 1);
    std::set<std::pair<int, int>> want;
    span(want, 110, 129, 60);
    EXPECT_EQ(wet(), want);
    pc::srand(static_cast<unsigned>(pc::time()));
    for (int px = 110; px <= 129; ++px)
        EXPECT_EQ(pixel(px, 60), static_cast<long>(pc::rand()) * 6 / 32768 + 2);
}

TEST_F(Water, TheNextPieceFollowsTheLastLineOfTheLanding) {
    for (int c = 0; c < 7; ++c) column(c, {c < 5 ? 2 : pw::kMarker});
    pw::wppl = 30;
    land(1, 0);  // the new pipe sits on column 0; the water takes row 0's five channels
    ASSERT_EQ(pw::blnum, 2);
    pc::srand(static_cast<unsigned>(pc::time()));
    for (int i = 0; i < 6; ++i) (void)pc::rand();
    EXPECT_EQ(kind_at(240, 18), static_cast<long>(pc::rand()) * 16 / 32768);
}

TEST_F(Water, ThePoolLiftsTheBottomRowOntoTwentyRowsOfWater) {
    // The bottom row as the level set-up draws it, at rows 172 to 189.
    for (int c = 0; c < 7; ++c) pw::_putimage(static_cast<sint>(100 + 20 * c), 172, pw::block[0][c], pw::kOpCopy);
    // A recognisable tank band.
    for (int row = 63; row <= 72; ++row)
        for (int px = 19; px <= 80; ++px) put(px, row, static_cast<uchar>(row + 100));
    mark();
    pw::wtline(0, 0, 170, 0);
    for (int c = 0; c < 7; ++c) EXPECT_TRUE(tile_at(c, 100 + 20 * c, 152)) << "column " << c;
    for (int row = 170; row <= 189; ++row)
        for (int px = 100; px <= 239; ++px) {
            const uchar v = pixel(px, row);
            ASSERT_TRUE(v >= 2 && v <= 7) << px << "," << row;
        }
    for (int row = 0; row < 152; ++row) ASSERT_TRUE(area_is(100, row, 239, row, kWellColour)) << row;
    EXPECT_TRUE(area_is(100, 190, 239, 199, kWellColour));
    // One tank step for each odd row, 171 to 189.
    EXPECT_EQ(pw::tank, 10);
    for (int row = 73; row <= 82; ++row) EXPECT_EQ(pixel(40, row), row - 10 + 100) << row;
}

}  // namespace
