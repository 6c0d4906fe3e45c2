// The board and the state that carries a game from one frame to the next.
#include "well/board.hpp"

#include <cstring>

namespace pw {

uchar board[9][9];
uchar brdhigh[7];

sint x, y, blnum, dn, high, surface, wthighy, wppl, tank, dnlvl, level, end, sys = 1;
slong score, hiscore;
chk_fn chchk;

uchar cell(sint bcol, sint row) {
    // A full column has nothing above it but the open well: the scans ask for the cell over its
    // top like any other, and it must read as empty. Nothing exists beside the walls or under the
    // bottom row; it opens nowhere, as a wall does.
    if (bcol < 0 || bcol > 8 || row < 0) return kWall;
    if (row >= kRows) return kEmpty;
    return board[bcol][row];
}

void reset_board_globals() {
    std::memset(board, 0, sizeof board);
    std::memset(brdhigh, 0, sizeof brdhigh);
    x = y = blnum = dn = high = surface = wthighy = wppl = tank = dnlvl = level = end = 0;
    sys = 1;
    score = hiscore = 0;
    chchk = nullptr;
}

}  // namespace pw
