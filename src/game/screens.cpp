// The screens around the play: the title, the intermission before every game and the opening of
// every level.
#include "game/game.hpp"
#include "gfx/palanim.hpp"
#include "gfx/palette.hpp"
#include "gfx/pcx.hpp"
#include "gfx/text.hpp"
#include "pc/pc.hpp"
#include "well/board.hpp"

namespace pw {

constexpr char credit_lines[2][35] = {
    "PIPEWELL  -  PRESS ANY KEY TO PLAY",
    "LEAD THE WATER - CLOSE EVERY PIPE!",
};

namespace {
constexpr bool drawable_line(const char* s, int n) {
    for (int i = 0; i < n; ++i) {
        if (s[i] < 32 || s[i] > 95) {
            return false;
        }
    }
    return s[n] == '\0';
}
static_assert(drawable_line(credit_lines[0], 34) && drawable_line(credit_lines[1], 34),
              "each credit line fills 34 cells of the font");
}  // namespace

void firststart() {
    _fade(3);
    pcx_to_screen("init_2.vor", kPcxTransparent);
    _fade(1);
    pc::delay(100);
    pc::sleep(1);
}

void midstart() {
    backpal(1, 0);
    _fade(3);
    pcx_to_screen("scrback4.vor", 0);
    pcx_to_screen("vorn2.vor", kPcxTransparent);
    _outtextxy(27, 165, credit_lines[0], 100);
    _outtextxy(27, 180, credit_lines[1], 100);
    _fade(1);
    sys = 1;
    // One key press: an arrow or another extended key comes as 0 and then its scan code, and
    // both halves belong to this one press, or the next intermission would not wait.
    if (pc::getch() == 0) {
        (void)pc::getch();
    }
    sys = 0;
}

void endstart(const char* pcxname, sint col) {
    backpal(col, 0);
    _fade(3);
    pcx_to_screen(pcxname, 0);
    _fade(1);
    pc::sleep(1);
    _fade(2);
    pcx_to_screen("screen.vor", kPcxTransparent);
    _fade(0);
}

}  // namespace pw
