// The well, the pieces and the state of a game: the tables every rule reads and the globals that
// carry a game from one frame to the next.
#pragma once
#include "pc/dos_types.hpp"

namespace pw {

// ---- geometry ----
inline constexpr sint kWellLeft = 100;      // column c spans 100 + 20c to 119 + 20c
inline constexpr sint kWellRight = 239;
inline constexpr sint kCellW = 20;
inline constexpr sint kCellH = 18;
inline constexpr sint kColumns = 7;
inline constexpr sint kRows = 9;
inline constexpr sint kBottom = 190;        // the level is won when `surface` reaches it
inline constexpr sint kStartX = 220, kStartY = 18, kPreviewX = 240, kPreviewY = 18;

// ---- cell codes ----
inline constexpr uchar kEmpty = 0;
inline constexpr uchar kMarker = 240;
inline constexpr uchar kWall = 255;

// ---- the four tables ----
extern const uchar blrot[16];
extern const uchar scdat[8];
extern const uchar wtdata[3][11];   // 0 right-opening, 1 left-opening, 2 top-opening
extern const uchar wbd[16][3];      // [kind][band 0 bottom, 1 middle, 2 top]

// ---- the board: board[board column][row], columns 0 and 8 the walls ----
extern uchar board[9][9];
extern uchar brdhigh[7];
// The cell at (board column, row), where row 9 (above a full column) and every row over it read
// as empty, and anything beyond the walls or under the bottom row reads as a wall.
uchar cell(sint bcol, sint row);

// ---- game-state globals ----
extern sint x, y, blnum, dn, high, surface, wthighy, wppl, tank, dnlvl, level, end, sys;
extern slong score, hiscore;
using chk_fn = sint (*)(sint, sint);
extern chk_fn chchk;

void reset_board_globals();  // tests and program start: every global to its value at start

}  // namespace pw
