// The falling piece: the next piece, the sideways move, the turn, the fall and the landing.
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "pc/pc.hpp"
#include "platform/multikey.hpp"
#include "well/board.hpp"
#include "well/statics.hpp"
#include "well/well.hpp"

namespace pw {

namespace {

sint newblnum = 2;  // the kind in the preview; the very first piece of a run is an elbow
sint dnchk = 0;     // the drop key must be seen up before it drops again
sint chk = 0;       // the turn key must be seen up before it turns again

bool held(uchar scan) { return scancode[scan] != 0; }

sint piece_left() { return static_cast<sint>(kWellLeft + kCellW * x); }

// Sinks the stack region (rows surface - 18*high to surface - 1) one pixel onto the pool.
void sink_region() {
    const sint top = static_cast<sint>(surface - kCellH * high);
    _copyimage(kWellLeft, top, kWellRight, static_cast<sint>(surface - 1), kWellLeft, static_cast<sint>(top + 1));
    _hline(kWellLeft, kWellRight, top, 1);
}

}  // namespace

namespace well_detail {
void reset_piece_statics() {
    newblnum = 2;
    dnchk = 0;
    chk = 0;
}
}  // namespace well_detail

void blselect() {
    blnum = newblnum;
    newblnum = static_cast<sint>(static_cast<slong>(pc::rand()) * 16 / 32768);
    _putimage(kStartX, kStartY, block[0][blnum], kOpCopy);
    _putimage(kPreviewX, kPreviewY, block[0][newblnum], kOpCopy);
    x = 6;
    y = kStartY;
    dn = 0;
}

sint down(sint chk) {
    if (!held(kKeyDown)) dnchk = 1;
    if (dnchk != 0 && held(kKeyDown)) {
        dnchk = 0;
        dn = 1;
    }
    if (chk == 0) return 0;

    const sint px = piece_left();
    _copyimage(px, y, static_cast<sint>(px + kCellW - 1), static_cast<sint>(y + kCellH - 1), px, static_cast<sint>(y + 1));
    _hline(px, static_cast<sint>(px + kCellW - 1), y, 1);
    ++y;
    if (y + kCellH < surface - kCellH * brdhigh[x]) return 0;

    // Landed: the piece joins the stack. The rules of the sideways move keep every column below
    // nine cells; the guard only keeps a write inside the board whatever state it is given.
    if (brdhigh[x] < kRows) {
        board[x + 1][brdhigh[x]] = static_cast<uchar>(blnum + 1);
        ++brdhigh[x];
    }
    if (brdhigh[x] > high) high = brdhigh[x];

    if (dn == 0) {
        sink_region();
        ++surface;
    } else {
        // The dropped piece lands with a jolt: the whole screen stands one row lower while the
        // stack sinks, so the same copy with the new floor line gives the same picture.
        _shriek(0);
        ++surface;
        sink_region();
        // Held for two retraces, so that the display catches the jolt before it is undone.
        pc::wait_retrace();
        pc::wait_retrace();
        _shriek(1);
    }

    water();
    score += scdat[blnum / 2];
    hiscoredp(0);
    scoredp(0);
    wtpump(0);
    const sint ext = endconti();
    if (ext != 0) return ext;
    blselect();
    return 0;
}

void dir(sint chk) {
    if (chk == 0) return;
    const sint px = piece_left();
    const sint bottom = static_cast<sint>(y + kCellH - 1);
    // The piece passes over a neighbour only with a free pixel row under its bottom edge.
    const int room = (surface - y - 1) / kCellH;
    if (held(kKeyLeft) && !held(kKeyRight) && x > 0 && brdhigh[x - 1] < room) {
        _copyimage(px, y, static_cast<sint>(px + kCellW - 1), bottom, static_cast<sint>(px - kCellW), y);
        _bar(px, y, static_cast<sint>(px + kCellW - 1), bottom, 1);
        --x;
        return;
    }
    if (held(kKeyRight) && x < kColumns - 1 && brdhigh[x + 1] < room) {
        _copyimage(px, y, static_cast<sint>(px + kCellW - 1), bottom, static_cast<sint>(px + kCellW), y);
        _bar(px, y, static_cast<sint>(px + kCellW - 1), bottom, 1);
        ++x;
    }
}

void rotate() {
    if (!held(kKeyUp)) chk = 1;
    if (chk != 0 && held(kKeyUp)) {
        blnum = blrot[blnum];
        _putimage(piece_left(), y, block[0][blnum], kOpCopy);
        chk = 0;
    }
}

void reset_well() {
    well_detail::reset_piece_statics();
    well_detail::reset_counter_statics();
}

}  // namespace pw
