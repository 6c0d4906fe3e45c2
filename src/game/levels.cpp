// The twelve levels: their tables, the set-up of a level, the random bottom row and the
// level-number picture.
#include <cstring>

#include "game/game.hpp"
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "pc/pc.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace pw {

const sint lsur[kLevels] = {170, 170, 165, 165, 160, 160, 155, 155, 150, 150, 145, 145};
const sint lwpp[kLevels] = {30, 45, 60, 40, 55, 70, 50, 65, 80, 60, 75, 90};
const sint ldnl[kLevels] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const sint lcol[kLevels] = {1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
const char* const file[4] = {"scrback1.vor", "scrback2.vor", "scrback3.vor", "scrback4.vor"};

// The game only ever plays levels 0 to 11; a stray `level` must still not index past the tables.
static int level_index() {
    return (level >= 0 && level < kLevels) ? level : 0;
}

void initlvl() {
    const int lv = level_index();
    sys = 0;
    endstart(file[lv % 4], lcol[lv]);
    sys = 1;

    for (int c = 1; c <= kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            board[c][r] = kEmpty;
        }
    }
    for (int r = 0; r < kRows; ++r) {
        board[0][r] = kWall;
        board[8][r] = kWall;
    }
    tank = 0;
    hiscoredp(100);
    scoredp(100);
    drumtank(100);
    pc::srand(static_cast<unsigned>(pc::time()));
    gamelvl();
    brdconfig();
    wtpump(1);
    wtline(0, 0, surface, 0);
    levelnum();
    pc::sleep(1);
    _bar(130, 37, 209, 117, 1);
    blselect();
}

void gamelvl() {
    const int lv = level_index();
    high = 0;
    surface = lsur[lv];
    wppl = lwpp[lv];
    dnvel(ldnl[lv]);
}

void brdconfig() {
    int pipes = 0;
    do {
        pipes = 0;
        for (int c = 0; c < kColumns; ++c) {
            const sint cx = static_cast<sint>(kWellLeft + kCellW * c);
            // A fair coin from the 15-bit generator: 0 or 1.
            const slong coin = static_cast<slong>(pc::rand()) * 2 / 32768;
            if (coin == 1) {
                board[c + 1][0] = 2;
                _putimage(cx, 172, block[0][1], kOpCopy);
                ++pipes;
            } else {
                board[c + 1][0] = kMarker;
                _putimage(cx, 172, out, kOpCopy);
            }
            brdhigh[c] = 1;
        }
    } while (pipes < 3 || pipes > 5);
}

void levelnum() {
    // One record of the bank at a time, in a buffer of exactly one record; a record that was not
    // read whole, or whose header claims more pixels than it holds, is not drawn.
    uchar pic[kNumberBytes];
    std::memset(pic, 0, sizeof pic);
    const slong offset = kBankHeader + static_cast<slong>(level_index()) * static_cast<slong>(kNumberBytes);
    const std::size_t got = _loadfile("number.bmp", pic, offset, 1, static_cast<uint>(kNumberBytes));
    if (record_fits(pic, got, kNumberBytes)) {
        _putimage(130, 37, pic, kOpCopy);
    }
}

}  // namespace pw
