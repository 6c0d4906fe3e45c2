// Every subsystem back to its state at program start, so one process can run many programs.
#include "game/game.hpp"
#include "gfx/palanim.hpp"
#include "gfx/palette.hpp"
#include "platform/interval.hpp"
#include "platform/multikey.hpp"
#include "platform/timer.hpp"
#include "scores/scores.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace pw {

void reset_everything() {
    reset_board_globals();
    reset_well();
    reset_game();
    reset_dnvel();
    reset_drumtank();
    reset_palette();
    reset_palanim();
    reset_timer();
    reset_multikey();
    reset_interval();
    reset_scores();
}

}  // namespace pw
