// The program's spine: the machine brought into the game's state, games one after another, and
// the machine put back. The order of every step here is the order the rest of the game relies on.
#include "game/exitpath.hpp"
#include "game/game.hpp"
#include "gfx/palette.hpp"
#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "platform/interval.hpp"
#include "platform/multikey.hpp"
#include "platform/timer.hpp"
#include "scores/scores.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace pw {

void (*frame_hook)() = nullptr;
void (*game_hook)() = nullptr;

void reset_game() {
    frame_hook = nullptr;
    game_hook = nullptr;
}

int main() {
    // A closed window leaves the way Escape does.
    install_quit_handler();

    _setcon(0x13);
    _loaddax("screen.dax");
    _getpalettes(0, 255, stdpal);
    _load();
    sys = 0;
    firststart();
    initscrsv();
    startsyscl();
    openmkey();

    while (game() != 0) {
    }

    sys = 0;
    _fade(3);
    closemkey();
    endsyscl();
    _setcon(3);
    _goodbye();
    return 0;
}

// One level's frames until Escape is down or the level has ended. Each clock read inside is an
// idle poll of the machine, and that alone sets the pace: the loop waits for nothing else.
static void play_level() {
    while (scancode[kKeyEsc] == 0 && end == 0) {
        dir(_clchk(1, 2));
        rotate();
        const sint step = dn != 0 ? sint{1} : chchk(0, dnlvl);
        endprocess(down(step));
        if (frame_hook != nullptr) {
            frame_hook();
        }
    }
}

sint game() {
    if (game_hook != nullptr) {
        game_hook();
    }
    sys = 0;
    midstart();
    sys = 1;

    level = 0;
    end = 0;
    score = 0;
    while (end == 0) {
        initlvl();
        play_level();

        bool shown = false;
        if (end == 1) {
            save();
            shown = true;
        } else {
            end = 0;
        }
        if (scancode[kKeyEsc] != 0 || (level == 11 && end == 0)) {
            // After a lost game the table has just been shown: Escape still down only ends the
            // program; the shut-down's first fade then leaves through the Escape way out.
            if (!shown) {
                save();
            }
            return 0;
        }
        ++level;
    }
    return 1;
}

}  // namespace pw
