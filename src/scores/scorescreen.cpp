// The high-score screen: the two pictures, the table of the ten best, and the name entry on the
// row a new score has earned, after which the table goes back to the disk.
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/palette.hpp"
#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "gfx/text.hpp"
#include "pc/pc.hpp"
#include "platform/interval.hpp"
#include "scores/scores.hpp"
#include "well/board.hpp"

namespace pw {

namespace {

constexpr sint kTableRows = 10;
constexpr sint kNameLen = 9;
constexpr sint kNameX = 92, kScoreX = 182, kLevelX = 264;
constexpr sint kRowPitch = 18, kTextTop = 15, kUnderline = 23;
constexpr sint kTextColour = 103;
constexpr uchar kCursorShown = 255, kCursorHiddenTop = 64, kCursorHidden = 176;
constexpr sint kBlinkSlot = 31, kBlinkTicks = 3;
constexpr uint kEnter = 0x1C0D, kBackspace = 0x0E08;
constexpr uchar kFirstChar = 0x20, kLastChar = 0x5F;
constexpr slong kMaxShownScore = 999999999;  // what nine digits hold
constexpr sint kMaxShownLevel = 99;
// From the first name's left edge to the last level digit, from the top row to the last underline.
constexpr sint kTableW = kLevelX + 2 * 8 - kNameX;
constexpr sint kTableH = (kTableRows - 1) * kRowPitch + kUnderline + 1 - kTextTop;

// The cursor's blink phase and the cell it was last drawn under, kept from one entry to the next.
uchar chk = 0;
uchar oldnpt = 0;

sint row_y(sint ord) { return static_cast<sint>(ord * kRowPitch + kTextTop); }

bool typeable(uchar c) { return c >= kFirstChar && c <= kLastChar; }

template <typename T>
T clamp_to(T v, T lo, T hi) { return v < lo ? lo : v > hi ? hi : v; }

// A record from the disk is shown as best it can be: a byte the font has no glyph for as a
// blank, numbers clamped to what their fields hold.
void shown_name(const _scr& r, char (&out)[kNameLen + 1]) {
    for (sint k = 0; k < kNameLen; ++k) {
        const auto c = static_cast<uchar>(r.name[k]);
        out[k] = typeable(c) ? static_cast<char>(c) : ' ';
    }
    out[kNameLen] = '\0';
}

}  // namespace

void save() {
    sys = 0;
    _fade(3);
    pcx_to_screen("sco_back.vor", 0);
    _fade(1);
    _fade(2);
    pcx_to_screen("score.vor", kPcxTransparent);
    _fade(0);
    sys = 1;
    scoresave();
}

void scoresave() {
    _scr scrtmp = default_scr();
    scrtmp.score = score;
    scrtmp.brdnum = static_cast<sint>(level + 1);

    _scr scrorder[kTableRows + 1];
    readtable(scrorder);
    scrorder[kTableRows] = default_scr();

    if (scrtmp.score > scrorder[kTableRows - 1].score) {
        // Walk up from the bottom; an equal score stays above the newcomer, and the old tenth
        // falls into the spare place and is not written.
        sint i = kTableRows - 1;
        for (; i >= 0; --i) {
            if (scrorder[i].score >= scrtmp.score) break;
            scrorder[i + 1] = scrorder[i];
            scrorder[i] = scrtmp;
        }
        const auto ord = static_cast<sint>(i + 1);
        // The picture under the rows, for when another game saved while this name was typed and
        // the table shown is to become the one on the disk.
        std::vector<uchar> under(4 + std::size_t{kTableW} * kTableH);
        _getimage(kNameX, kTextTop, kNameX + kTableW - 1, kTextTop + kTableH - 1, under.data(), under.size());
        printscr(scrorder);
        writename(scrorder, ord);
        if (filesave(scrorder)) {
            _putimage(kNameX, kTextTop, under.data(), kOpCopy, under.size());
            printscr(scrorder);
        }
    } else {
        printscr(scrorder);
        pc::sleep(1);
    }
    if (pc::kbhit() == 0) {
        pc::sleep(1);
    }
}

void printscr(const _scr* scrorder) {
    if (scrorder == nullptr) return;
    for (sint r = 0; r < kTableRows; ++r) {
        const _scr& e = scrorder[r];
        char name[kNameLen + 1];
        shown_name(e, name);
        // Room for any long or int, so that no value can overrun the text.
        char scoretext[16];
        char leveltext[8];
        std::snprintf(scoretext, sizeof scoretext, "%09ld", static_cast<long>(clamp_to<slong>(e.score, 0, kMaxShownScore)));
        std::snprintf(leveltext, sizeof leveltext, "%02d", static_cast<int>(clamp_to<sint>(e.brdnum, 0, kMaxShownLevel)));
        const sint row_top = row_y(r);
        _outtextxy(kNameX, row_top, name, kTextColour);
        _outtextxy(kScoreX, row_top, scoretext, kTextColour);
        _outtextxy(kLevelX, row_top, leveltext, kTextColour);
    }
}

void writename(_scr* scrorder, sint ord) {
    if (scrorder == nullptr || ord < 0 || ord >= kTableRows) return;
    char* name = scrorder[ord].name;
    uchar npt = 0;
    std::memset(name, ' ', kNameLen);
    name[kNameLen] = '\0';
    uint keycode = 0;
    const sint row_top = row_y(ord);

    // The picture under the nine cells, so that an erased character leaves no trace.
    uchar back[kNameLen][kCellBytes] = {};  // first byte 0: nothing saved yet
    _savetextxy(kNameX, row_top, "123456789", 255, back);

    if (name_hook != nullptr) name_hook(ord);
    do {
        if (pc::bioskey(1) != 0) {
            keycode = static_cast<uint>(pc::bioskey(0));
            auto c = static_cast<uchar>(keycode & 0xFF);
            if (c >= 'a' && c <= 'z') c = static_cast<uchar>(c - 0x20);
            if (typeable(c) && npt < kNameLen) {
                name[npt] = static_cast<char>(c);
                ++npt;
            } else if (keycode == kBackspace && npt > 0) {
                --npt;
                name[npt] = ' ';
            }
            _savetextxy(kNameX, row_top, name, kTextColour, back);
        }
        if (cursor(npt, ord) == 1) break;
    } while (keycode != kEnter);
    if (name_hook != nullptr) name_hook(-1);
}

sint cursor(uchar npt, sint ord) {
    if (_clchk(kBlinkSlot, kBlinkTicks) == 0) return 0;
    const uchar hidden = ord == 0 ? kCursorHiddenTop : kCursorHidden;
    uchar colour = kCursorShown;
    if (chk != 0) {
        colour = hidden;
        chk = 0;
    } else {
        chk = 1;
    }
    const auto underline = static_cast<sint>(ord * kRowPitch + kUnderline);
    const auto cell_x = [](uchar n) { return static_cast<sint>(kNameX + 8 * n); };
    _hline(cell_x(oldnpt), static_cast<sint>(cell_x(oldnpt) + 7), underline, hidden);
    if (npt < kNameLen) {
        _hline(cell_x(npt), static_cast<sint>(cell_x(npt) + 7), underline, colour);
        oldnpt = npt;
    }
    return npt >= kNameLen ? 1 : 0;
}

void (*name_hook)(sint row) = nullptr;

void reset_scores() {
    name_hook = nullptr;
    chk = 0;
    oldnpt = 0;
    reset_scorefile();
}

}  // namespace pw
