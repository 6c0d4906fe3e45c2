// The two counters above the well: the high score on the left, the score on the right.
#include <cstdio>
#include <cstring>

#include "gfx/text.hpp"
#include "well/board.hpp"
#include "well/statics.hpp"
#include "well/well.hpp"

namespace pw {

namespace {

schar scr[8];
uchar score_back[7][kCellBytes];
schar hiscr[8];
uchar hiscore_back[7][kCellBytes];

constexpr sint kDigitsY = 2;
constexpr sint kScoreX = 228, kHiscoreX = 90;
constexpr uchar kScoreColour = 255, kHiscoreColour = 103;

// Seven cells is all the room a counter has: a value it cannot show is shown at the nearest end.
void format7(schar (&text)[8], slong value) {
    const long shown = value < 0 ? 0L : value > 9999999 ? 9999999L : static_cast<long>(value);
    std::snprintf(reinterpret_cast<char*>(text), sizeof text, "%07ld", shown);
}

const char* str(const schar (&text)[8]) { return reinterpret_cast<const char*>(text); }

}  // namespace

namespace well_detail {
void reset_counter_statics() {
    std::memset(scr, 0, sizeof scr);
    std::memset(score_back, 0, sizeof score_back);
    std::memset(hiscr, 0, sizeof hiscr);
    std::memset(hiscore_back, 0, sizeof hiscore_back);
}
}  // namespace well_detail

void scoredp(sint op) {
    format7(scr, score);
    if (op == 100) {
        score_back[0][0] = 0;
        _outtextxy(180, kDigitsY, "SCORE", kScoreColour);
        _savetextxy(kScoreX, kDigitsY, str(scr), kScoreColour, score_back);
    }
    _savetextxy(kScoreX, kDigitsY, str(scr), kScoreColour, score_back);
}

void hiscoredp(sint op) {
    if (op == 100) {
        hiscore_back[0][0] = 0;
        _outtextxy(10, kDigitsY, "HIGHSCORE", kHiscoreColour);
        format7(hiscr, hiscore);
        _savetextxy(kHiscoreX, kDigitsY, str(hiscr), kHiscoreColour, hiscore_back);
        _savetextxy(kHiscoreX, kDigitsY, str(hiscr), kHiscoreColour, hiscore_back);
        return;
    }
    if (hiscore < score) {
        hiscore = score;
        format7(hiscr, hiscore);
        _savetextxy(kHiscoreX, kDigitsY, str(hiscr), kHiscoreColour, hiscore_back);
    }
}

}  // namespace pw
