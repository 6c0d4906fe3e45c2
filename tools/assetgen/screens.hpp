// The full-screen pictures and the picture banks, each as the game's files hold them.
#pragma once
#include <vector>

#include "canvas.hpp"

namespace ag {

Canvas play_screen();         // screen.vor: laid over a level background, 0 see-through
Canvas background(int n);     // scrback1.vor .. scrback4.vor, n = 1..4, opaque
Canvas title_screen();        // init_2.vor
Canvas intermission();        // vorn2.vor: laid over scrback4.vor
Canvas score_back();          // sco_back.vor, opaque
Canvas score_table();         // score.vor: laid over sco_back.vor

std::vector<Canvas> level_numbers();   // number.bmp: 12 of 80x81
std::vector<Canvas> game_over_frames();  // end.bmp: 6 of 40x27
std::vector<Canvas> spill_frames();    // water.bmp: 18 of 40x36, 0 see-through

}  // namespace ag
