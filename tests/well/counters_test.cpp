// The counters above the well, the drum tank's counter and band, and the falling speed.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "platform/interval.hpp"
#include "well_support.hpp"

namespace {

using namespace welltest;

// A background with a different value in every pixel of the top strip.
void paint_strip() {
    for (int py = 0; py < 100; ++py)
        for (int px = 0; px < 320; ++px) put(px, py, static_cast<uchar>(8 + (px * 3 + py * 5) % 20));
}

// True when `text` stands at (x, y) in `colour`: glyph pixels in the colour, the rest `before`.
bool text_at(int x0, int y0, const std::string& text, uchar colour, const std::vector<uchar>& before) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const int g = static_cast<unsigned char>(text[k]) - 32;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const int px = x0 + 8 * static_cast<int>(k) + c, py = y0 + r;
                const bool set = (pw::font[g][r] >> (7 - c)) & 1;
                const uchar want = set ? colour : before[static_cast<std::size_t>(py * 320 + px)];
                if (pixel(px, py) != want) return false;
            }
    }
    return true;
}

bool same_area(int x1, int y1, int x2, int y2, const std::vector<uchar>& before) {
    for (int py = y1; py <= y2; ++py)
        for (int px = x1; px <= x2; ++px)
            if (pixel(px, py) != before[static_cast<std::size_t>(py * 320 + px)]) return false;
    return true;
}

class Counters : public WellTest {
protected:
    std::vector<uchar> bg_;
    void SetUp() override {
        WellTest::SetUp();
        paint_strip();
        bg_ = snapshot();
    }
};

TEST_F(Counters, ALevelStartDrawsBothLabelsAndTheirDigits) {
    pw::hiscore = 4711;
    pw::hiscoredp(100);
    pw::scoredp(100);
    EXPECT_TRUE(text_at(10, 2, "HIGHSCORE", 103, bg_));
    EXPECT_TRUE(text_at(90, 2, "0004711", 103, bg_));
    EXPECT_TRUE(text_at(180, 2, "SCORE", 255, bg_));
    EXPECT_TRUE(text_at(228, 2, "0000000", 255, bg_));
}

TEST_F(Counters, DigitsAreRedrawnOverTheSavedBackground) {
    pw::scoredp(100);
    pw::score = 12345;
    pw::scoredp(0);
    EXPECT_TRUE(text_at(228, 2, "0012345", 255, bg_));
    pw::score = 100;
    pw::scoredp(0);
    pw::score = 200;
    pw::scoredp(0);
    EXPECT_TRUE(text_at(228, 2, "0000200", 255, bg_));  // no trace of the 1
}

TEST_F(Counters, TheHighScoreFollowsAScoreThatPassesIt) {
    pw::hiscore = 500;
    pw::hiscoredp(100);
    pw::scoredp(100);
    pw::score = 500;
    pw::scoredp(0);
    // An equal score leaves the high-score digits alone.
    put(95, 5, 77);
    pw::hiscoredp(0);
    EXPECT_EQ(pixel(95, 5), 77);
    EXPECT_EQ(pw::hiscore, 500);
    pw::score = 501;
    pw::hiscoredp(0);
    pw::scoredp(0);
    EXPECT_EQ(pw::hiscore, 501);
    EXPECT_TRUE(text_at(90, 2, "0000501", 103, bg_));
    EXPECT_TRUE(text_at(228, 2, "0000501", 255, bg_));
}

struct ClampCase {
    slong value;
    const char* shown;
};

TEST_F(Counters, ValuesBeyondSevenDigitsShowAtTheNearestEnd) {
    for (const ClampCase cc : {ClampCase{-5, "0000000"}, ClampCase{9999999, "9999999"}, ClampCase{10000000, "9999999"},
                               ClampCase{2147483647, "9999999"}, ClampCase{-2147483647 - 1, "0000000"}}) {
        SCOPED_TRACE(cc.value);
        reset_machine();
        paint_strip();
        bg_ = snapshot();
        pw::hiscore = cc.value;
        pw::score = cc.value;
        pw::hiscoredp(100);
        pw::scoredp(100);
        EXPECT_TRUE(text_at(90, 2, cc.shown, 103, bg_));
        EXPECT_TRUE(text_at(228, 2, cc.shown, 255, bg_));
        // Nothing beyond the seven cells.
        EXPECT_TRUE(same_area(146, 2, 179, 9, bg_));
        EXPECT_TRUE(same_area(284, 0, 319, 17, bg_));
        EXPECT_EQ(pw::score, cc.value);  // only the display is limited
    }
}

// ---- the drum tank ----------------------------------------------------------------------------

class Tank : public WellTest {
protected:
    std::vector<uchar> bg_;
    void SetUp() override {
        WellTest::SetUp();
        paint_strip();
        for (int py = 60; py < 200; ++py)
            for (int px = 19; px <= 80; ++px) put(px, py, static_cast<uchar>(py));
        bg_ = snapshot();
    }
};

TEST_F(Tank, LessThanAStepIsHandedBack) {
    EXPECT_EQ(pw::drumtank(59), 59);
    EXPECT_EQ(pw::drumtank(0), 0);
    EXPECT_EQ(pw::drumtank_water(59), 59);
    EXPECT_EQ(pw::tank, 0);
    EXPECT_TRUE(snapshot() == bg_);
}

TEST_F(Tank, EachStepMovesTheBandAndCountsTheStepsBefore) {
    EXPECT_EQ(pw::drumtank(60), 0);
    EXPECT_EQ(pw::tank, 1);
    // The first step after a reset only saves the counter's background.
    EXPECT_TRUE(same_area(30, 24, 69, 31, bg_));
    for (int py = 64; py <= 73; ++py) EXPECT_EQ(pixel(40, py), py - 1);
    EXPECT_EQ(pixel(40, 63), 63);  // the row left behind keeps its pixels
    EXPECT_EQ(pw::drumtank(61), 0);
    EXPECT_EQ(pw::tank, 2);
    EXPECT_TRUE(text_at(30, 24, "0010N", 255, bg_));
    EXPECT_EQ(pw::drumtank(250), 0);
    EXPECT_TRUE(text_at(30, 24, "0020N", 255, bg_));
}

TEST_F(Tank, OneHundredResetsTheCounterAndTheNextStepOnlySaves) {
    pw::drumtank(60);
    pw::drumtank(60);
    pw::drumtank(60);
    EXPECT_TRUE(text_at(30, 24, "0020N", 255, bg_));
    const int tank = pw::tank;
    auto shown = snapshot();
    EXPECT_EQ(pw::drumtank(100), 0);
    EXPECT_EQ(pw::tank, tank);
    EXPECT_TRUE(snapshot() == shown);
    // The next step saves the digits now on screen as its background and draws nothing.
    shown = snapshot();
    pw::drumtank(60);
    EXPECT_TRUE(same_area(30, 24, 69, 31, shown));
    pw::drumtank(60);
    EXPECT_TRUE(text_at(30, 24, "0040N", 255, shown));
}

TEST_F(Tank, TheFinalFillCountsOneHundredAsWater) {
    pw::drumtank(60);
    EXPECT_EQ(pw::drumtank_water(100), 0);
    EXPECT_EQ(pw::tank, 2);
    EXPECT_TRUE(text_at(30, 24, "0010N", 255, bg_));
}

TEST_F(Tank, TheBandStopsAtTheBottomOfTheScreenAndTheCountGoesOn) {
    pw::tank = 126;  // the band's last row lands on 199
    pw::drumtank(60);
    EXPECT_EQ(pixel(40, 199), 198);
    EXPECT_EQ(pw::tank, 127);
    const auto shown = snapshot();
    pw::drumtank(60);  // would reach row 200
    EXPECT_EQ(pw::tank, 128);
    EXPECT_TRUE(same_area(0, 60, 319, 199, shown));
    EXPECT_TRUE(text_at(30, 24, "1270N", 255, bg_));
    pw::tank = 2000;
    pw::drumtank(60);
    EXPECT_TRUE(text_at(30, 24, "9990N", 255, bg_));  // four digits are all the counter has
}

// ---- the falling speed ---------------------------------------------------------------------------

struct SpeedCase {
    sint set, then;
    bool rate;
    sint dnlvl;
};

TEST_F(Tank, TheFallingSpeedGivesThePaceOfTheFall) {
    const SpeedCase cases[] = {
        {1, 0, false, 9}, {8, 0, false, 2}, {9, 0, false, 1},  {9, -1, true, 1},
        {10, 0, true, 1}, {12, -1, true, 4}, {11, -1, true, 3}, {0, -1, false, 9},
    };
    for (const SpeedCase& sc : cases) {
        SCOPED_TRACE(std::to_string(sc.set) + " then " + std::to_string(sc.then));
        pw::dnvel(sc.set);
        if (sc.then != 0) pw::dnvel(sc.then);
        EXPECT_EQ(pw::chchk, sc.rate ? &pw::_michk : &pw::_clchk);
        EXPECT_EQ(pw::dnlvl, sc.dnlvl);
    }
}

TEST_F(Tank, SpeedThirteenFallsFourPixelsATick) {
    pw::dnvel(12);
    pw::dnvel(-1);
    // The game loop asks the check many times a tick; count its answers by the tick each saw.
    const std::int32_t first = pc::clock() + 1;
    std::map<std::int32_t, int> steps;
    while (pc::machine().ticks() < first + 4) {
        const int answer = pw::chchk(0, pw::dnlvl);
        steps[pc::machine().ticks()] += answer;
    }
    for (std::int32_t t = first; t < first + 4; ++t) EXPECT_EQ(steps[t], 4) << "tick " << t;
}

}  // namespace
