// The check of a landed piece against its neighbours, the dead cell and the red flash.
#include "game/game.hpp"
#include "gfx/palette.hpp"
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "pc/pc.hpp"
#include "platform/interval.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace pw {

namespace {

enum List { kOpensRight = 0, kOpensLeft = 1, kOpensUp = 2 };

bool listed(int list, uchar code, int first) {
    for (int i = first; i <= 10; ++i) {
        if (wtdata[list][i] == code) return true;
    }
    return false;
}

// The landed cell: its column is x, its row the one under the column's new top.
sint landed_row() { return static_cast<sint>(brdhigh[x] - 1); }
uchar left_of_piece() { return cell(x, landed_row()); }
uchar right_of_piece() { return cell(static_cast<sint>(x + 2), landed_row()); }
uchar below_piece() { return cell(static_cast<sint>(x + 1), static_cast<sint>(landed_row() - 1)); }

void set_landed_cell(uchar code) {
    const sint r = landed_row();
    if (r >= 0 && r < kRows) board[x + 1][r] = code;
}

sint landed_top() { return static_cast<sint>(surface - kCellH * brdhigh[x]); }
sint piece_left_x() { return static_cast<sint>(kWellLeft + kCellW * x); }

// One step of the flash: the same entry written 32 times over, then a short rest so the rise
// and the fall each take about a quarter of a second on any machine.
void flash_step(sint col, int level) {
    const _palette pal{static_cast<schar>(level), 0, 0};
    for (int n = 0; n < 32; ++n) _setpalette(col, &pal);
    pc::delay(4);
}

}  // namespace

sint blchk(sint op) {
    switch (op) {
        case 0: return listed(kOpensRight, left_of_piece(), 0) ? 1 : 0;
        case 1: return listed(kOpensLeft, right_of_piece(), 0) ? 1 : 0;
        case 2: return listed(kOpensUp, below_piece(), 1) ? 1 : 0;
        default: return -1;
    }
}

sint notblchk(sint op) {
    switch (op) {
        case 0: return listed(kOpensRight, left_of_piece(), 1) ? 0 : 1;
        case 1: return listed(kOpensLeft, right_of_piece(), 1) ? 0 : 1;
        case 2: return listed(kOpensUp, below_piece(), 1) ? 0 : 1;
        default: return -1;
    }
}

sint sidechk() {
    return (left_of_piece() != kEmpty || right_of_piece() != kEmpty) ? 1 : 0;
}

void water() {
    bool okchk = false;
    switch (blnum) {
        case 0: case 10:
            okchk = blchk(0) && blchk(1) && notblchk(2) && sidechk();
            break;
        case 1:
            okchk = notblchk(0) && notblchk(1) && blchk(2);
            break;
        case 2: case 6: case 13:
            okchk = blchk(0) && notblchk(1) && blchk(2);
            break;
        case 3: case 7:
            okchk = notblchk(0) == 0 && notblchk(1) && notblchk(2);
            break;
        case 4: case 8:
            okchk = notblchk(0) && notblchk(1) == 0 && notblchk(2);
            break;
        case 5: case 9: case 11:
            okchk = notblchk(0) && blchk(1) && blchk(2);
            break;
        case 12: case 14: case 15:
            okchk = blchk(0) && blchk(1) && blchk(2);
            break;
        default:
            break;
    }
    if (okchk) return;

    if (notblchk(0) == 1 && notblchk(1) == 1 && notblchk(2) == 1) {
        // Nothing around opens toward it: it stays as a dead cell.
        set_landed_cell(kMarker);
        _putimage(piece_left_x(), landed_top(), out, kOpCopy);
        return;
    }
    set_landed_cell(kEmpty);
    outsign(1);
    if (brdhigh[x] > 0) --brdhigh[x];
}

void outsign(sint col) {
    (void)_clchk(15, 0);
    for (int i = 0; i <= 63; ++i) flash_step(col, i);
    // Full red stays for at least a whole tick, however fast the rise went: marked part-way
    // through one tick, the slot answers when the second tick after it has begun.
    (void)_clchk(15, 0);
    while (_clchk(15, 2) == 0) {
    }
    const sint left = piece_left_x();
    const sint top = landed_top();
    _bar(left, top, static_cast<sint>(left + kCellW - 1), static_cast<sint>(top + kCellH - 1), 1);
    for (int i = 63; i >= 0; --i) flash_step(col, i);
    dnvel(-1);
}

}  // namespace pw
