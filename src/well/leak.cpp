// After every rise of the water: does it leak, has the stack reached the bottom, is any pipe end
// still open?
#include <algorithm>
#include <cstring>

#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "platform/interval.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace pw {

namespace {

bool listed(int list, uchar code) {
    for (int i = 1; i <= 10; ++i) {
        if (wtdata[list][i] == code) return true;
    }
    return false;
}

bool hollow(uchar code) { return code == kEmpty || code == kMarker; }

constexpr sint kStartColumnLimit = 37;  // a start column topped at this row or above is full

// A spill frame over a tall stack can reach above the top of the screen, and a frame is as wide
// and high as its file says: only the part of it on the screen is drawn.
void draw_on_screen(sint left, sint top, const uchar (&frame)[kWaterFrameBytes]) {
    const int w = record_width(frame), h = record_height(frame);
    const int x0 = std::max<int>(0, left), y0 = std::max<int>(0, top);
    const int x1 = std::min<int>(320, left + w), y1 = std::min<int>(200, top + h);
    if (x0 >= x1 || y0 >= y1) return;
    if (x0 == left && y0 == top && x1 == left + w && y1 == top + h) {
        _putimage(left, top, frame, kOpTransparent);
        return;
    }
    uchar part[kWaterFrameBytes] = {};
    const int pw = x1 - x0, ph = y1 - y0;
    set_record_size(part, static_cast<sint>(pw), static_cast<sint>(ph));
    for (int r = 0; r < ph; ++r) {
        std::memcpy(part + 4 + r * pw, frame + 4 + (y0 - top + r) * w + (x0 - left), static_cast<std::size_t>(pw));
    }
    _putimage(static_cast<sint>(x0), static_cast<sint>(y0), part, kOpTransparent);
}

}  // namespace

sint tmpchk(sint op, sint xx, sint yy) {
    switch (op) {
        case 0: return listed(0, cell(static_cast<sint>(xx - 1), yy)) ? 1 : 0;
        case 1: return listed(1, cell(static_cast<sint>(xx + 1), yy)) ? 1 : 0;
        case 2: return listed(2, cell(xx, static_cast<sint>(yy - 1))) ? 1 : 0;
        default: return -1;
    }
}

sint nextchk(sint xx, sint yy) {
    return hollow(cell(static_cast<sint>(xx + 1), yy)) ? 1 : 0;
}

sint endconti() {
    // Water over the top of a pipe.
    sint tmp = static_cast<sint>((wthighy - 1) / kCellH);
    if (tmp > 0) {
        for (sint i = 1; i <= kColumns; ++i) {
            if (hollow(cell(i, tmp)) && tmpchk(2, i, tmp) == 1) {
                wtspread(static_cast<sint>(i - 2), wthighy, 7);
                return 3;
            }
        }
    }
    // Water at the height of a side opening: the middle band of row tmp is reached.
    tmp = static_cast<sint>((wthighy - 7) / kCellH);
    if (tmp > 0) {
        for (sint i = 1; i <= kColumns; ++i) {
            if (!hollow(cell(i, tmp))) continue;
            if (tmpchk(0, i, tmp) == 1) {
                wtspread(static_cast<sint>(i - 2), wthighy, 0);
                return 3;
            }
            if (tmpchk(1, i, tmp) == 1) {
                wtspread(static_cast<sint>(i - 1), wthighy, 0);
                return 3;
            }
        }
    }
    if (surface >= kBottom) return 2;

    // Open ends: every cell under an empty cell or a dead cell.
    for (sint c = 0; c < kColumns; ++c) {
        const sint bcol = static_cast<sint>(c + 1);
        for (sint d = 1; d <= brdhigh[c]; ++d) {
            if (!hollow(cell(bcol, d))) continue;
            bool open = tmpchk(2, bcol, d) == 1;
            if (!open) {
                const sint under = static_cast<sint>(d - 1);
                const sint left = nextchk(static_cast<sint>(c - 1), under);
                const sint right = nextchk(static_cast<sint>(c + 1), under);
                switch (cell(bcol, under) - 1) {
                    case 0: case 12: open = left || right; break;
                    case 2: case 6: open = left != 0; break;
                    case 5: case 9: open = right != 0; break;
                    default: break;
                }
            }
            if (open) return (surface - kCellH * brdhigh[6] > kStartColumnLimit) ? 0 : 3;
        }
    }
    return 1;
}

void wtspread(sint xx, sint yy, sint diff) {
    uchar wts[kWaterFrameBytes] = {};
    const sint left = static_cast<sint>(kCellW * xx + diff + kWellLeft);
    const sint top = static_cast<sint>(surface - yy - 18);
    for (sint k = 0; k < 18; ++k) {
        const slong offset = kBankHeader + static_cast<slong>(k) * static_cast<slong>(kWaterFrameBytes);
        const std::size_t got = _loadfile("water.bmp", wts, offset, 1, static_cast<uint>(kWaterFrameBytes));
        while (_clchk(31, 1) == 0) {
        }
        // A frame that was not read whole, or whose header claims more than it holds, is skipped.
        if (record_fits(wts, got, kWaterFrameBytes)) draw_on_screen(left, top, wts);
    }
}

}  // namespace pw
