// Where the game puts things on the screen: our pictures leave room for them there.
#pragma once

namespace ag::layout {

inline constexpr int kScreenW = 320, kScreenH = 200;
// the well: column c spans x 100 + 20c to 119 + 20c
inline constexpr int kWellX1 = 100, kWellX2 = 239, kWellY1 = 18, kWellY2 = 189;
inline constexpr int kCellW = 20, kCellH = 18;
// the next piece, right of the well
inline constexpr int kPreviewX = 240, kPreviewY = 18;
// the counters' strip above the well
inline constexpr int kCounterY = 2;
inline constexpr int kHiLabelX = 10, kHiDigitsX = 90, kScoreLabelX = 180, kScoreDigitsX = 228;
// the drum tank: a band of 10 rows from row 63 is copied one row down per tank step
inline constexpr int kTankX1 = 19, kTankX2 = 80, kBandY = 63, kBandRows = 10;
inline constexpr int kTankCounterX = 30, kTankCounterY = 24;  // five 8x8 cells
// the level-number picture and the bonus panel, both inside the well
inline constexpr int kNumberX = 130, kNumberY = 37;
inline constexpr int kPanelX1 = 130, kPanelY1 = 55, kPanelX2 = 209, kPanelY2 = 112, kPanelTextX = 142;
inline constexpr int kOutX = 160, kOutY = 55;
// the intermission screen's two credit lines, 34 characters from x 27
inline constexpr int kCreditX = 27, kCreditY1 = 165, kCreditY2 = 180, kCreditChars = 34;
// the high-score table: row r at y 15 + 18r
inline constexpr int kTableY = 15, kTableStep = 18, kNameX = 92, kScoreX = 182, kLevelX = 264;

}  // namespace ag::layout
