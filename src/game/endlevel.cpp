// The end of a level: the final fill of a closed network, the tank bonus and the game-over picture.
#include <cstdio>
#include <cstring>

#include "game/game.hpp"
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "gfx/text.hpp"
#include "pc/pc.hpp"
#include "platform/interval.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace pw {

namespace {

// Where the water of one pixel row stands inside a pipe of well column c, by band code.
struct WaterSpan {
    sint from, to, pixels;
};
WaterSpan water_span(uchar code, int c) {
    const sint left = static_cast<sint>(kWellLeft + kCellW * c);
    switch (code) {
        case 1: return {left, static_cast<sint>(left + 19), 20};
        case 2: return {left, static_cast<sint>(left + 12), 13};
        case 3: return {static_cast<sint>(left + 7), static_cast<sint>(left + 19), 13};
        case 4: return {static_cast<sint>(left + 7), static_cast<sint>(left + 12), 6};
        default: return {0, 0, 0};
    }
}

// The water left standing in the pipes rises to 5 pixel rows above the tallest column the level
// saw, every row it fills running on into the tank.
void final_fill() {
    sint temp = 0;
    do {
        wthighy = static_cast<sint>(wthighy + 1);
        const int r = (wthighy - 1) / kCellH;
        const int t = ((wthighy - 1) % kCellH) / 6;
        if (r >= 0 && r < kRows && t >= 0 && t < 3) {
            for (int c = 0; c < kColumns; ++c) {
                const uchar code = board[c + 1][r];
                if (code < 1 || code > 16) {
                    continue;
                }
                const WaterSpan span = water_span(wbd[code - 1][t], c);
                if (span.pixels > 0) {
                    wtline(span.from, span.to, static_cast<sint>(surface - wthighy), 1);
                    temp = static_cast<sint>(temp + span.pixels);
                }
            }
        }
        temp = drumtank_water(temp);
    } while (wthighy < high * kCellH + 5);
}

}  // namespace

void endprocess(sint op) {
    switch (op) {
        case 1:
            final_fill();
            [[fallthrough]];
        case 2:
            tankscore();
            end = -1;
            pc::sleep(2);
            break;
        case 3:
            gameend();
            end = 1;
            pc::sleep(2);
            break;
        default:
            break;
    }
}

void tankscore() {
    _putimage(160, 55, out, kOpCopy);

    // The tile splits and slides open sideways, then its middle row stretches it downward.
    for (sint s = 0; s < 30;) {
        if (_michk(15, 3) == 1) {
            _copyimage(static_cast<sint>(160 - s), 55, static_cast<sint>(169 - s), 72, static_cast<sint>(159 - s), 55);
            _copyimage(static_cast<sint>(170 + s), 55, static_cast<sint>(179 + s), 72, static_cast<sint>(171 + s), 55);
            ++s;
        }
    }
    for (sint s = 0; s < 40;) {
        if (_michk(15, 3) == 1) {
            _copyimage(130, static_cast<sint>(64 + s), 209, static_cast<sint>(72 + s), 130, static_cast<sint>(65 + s));
            ++s;
        }
    }

    const sint f = static_cast<sint>((tank - 1) * 10);
    const sint w = wppl;
    // Room to spare: the values that occur fit the panel's 7 cells, and no format may be cut short.
    char ftext[16];
    char wtext[16];
    std::snprintf(ftext, sizeof ftext, "F=%d", static_cast<int>(f));
    std::snprintf(wtext, sizeof wtext, "W=%d", static_cast<int>(w));
    _outtextxy(142, 68, ftext, 255);
    _outtextxy(142, 77, wtext, 255);
    _outtextxy(142, 86, "S = F*W", 255);

    uchar back[7][kCellBytes];
    std::memset(back, 0, sizeof back);
    const slong step = static_cast<slong>(wppl) * 10;
    slong s = static_cast<slong>(tank - 1) * step;
    char stext[16];
    std::snprintf(stext, sizeof stext, "%07ld", static_cast<long>(s));
    _savetextxy(142, 95, stext, 255, back);
    _savetextxy(142, 95, stext, 255, back);

    pc::sleep(1);

    // The tank empties into the score, one tank step a tick.
    for (sint i = 0; i < tank - 1;) {
        if (_clchk(29, 1) == 1) {
            s -= step;
            std::snprintf(stext, sizeof stext, "%07ld", static_cast<long>(s));
            _savetextxy(142, 95, stext, 255, back);
            score += step;
            scoredp(0);
            hiscoredp(0);
            ++i;
        }
    }
}

void gameend() {
    // The six frames are read one at a time, each just before its turn to be drawn.
    uchar frame[kEndFrameBytes];
    std::size_t got = 0;
    bool load = true;
    for (sint k = 0; k < 6;) {
        if (load) {
            std::memset(frame, 0, sizeof frame);
            const slong offset = kBankHeader + static_cast<slong>(kEndFrameBytes) * k;
            got = _loadfile("end.bmp", frame, offset, 1, static_cast<uint>(kEndFrameBytes));
            load = false;
        }
        if (_clchk(31, 3) == 1) {
            const sint fx = static_cast<sint>(110 + 40 * (k % 3) + 10 * (k / 3));
            const sint fy = static_cast<sint>(46 + 45 * (k / 3));
            if (record_fits(frame, got, kEndFrameBytes)) {
                _putimage(fx, fy, frame, kOpCopy);
            }
            ++k;
            load = true;
        }
    }
}

}  // namespace pw
