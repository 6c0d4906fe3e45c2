// The high-score table laid over its back: ten rows whose backgrounds are entries 64 and 176.
#include <cstdio>
#include <string>

#include "draw.hpp"
#include "font.hpp"
#include "layout.hpp"
#include "screens.hpp"
#include "tubes.hpp"

namespace ag {
namespace {
using namespace layout;
}

Canvas score_table() {
    Canvas c(kScreenW, kScreenH, pal::kBlack);
    const std::string title = "BEST PIPE LAYERS";
    draw_text_shadow(c, (kScreenW - text_width(title)) / 2, 2, title, pal::kTableText, pal::panel(0));

    // a manifold down each side that feeds every row
    TubeStyle pipe;
    pipe.radius = 4.0;
    pipe.window = 1.4;
    pipe.outline = pal::panel(0);
    pipe.metal = Metal::kCopper;
    std::vector<Run> runs = {{{38, 0}, {38, 199}}, {{300, 0}, {300, 199}}};
    for (int r = 0; r < 10; ++r) {
        const double y = kTableY + kTableStep * r + 4.5;
        runs.push_back({{38, y}, {58, y}});
        runs.push_back({{290, y}, {300, y}});
    }
    draw_runs(c, runs, pipe);

    for (int r = 0; r < 10; ++r) {
        const int y = kTableY + kTableStep * r;  // the row's text stands on y .. y+7, its cursor on y+8
        const std::uint8_t back = r == 0 ? pal::kRowTop : pal::kRowOther;
        const std::uint8_t hi = r == 0 ? pal::brass(12) : pal::panel(13);
        const std::uint8_t lo = r == 0 ? pal::brass(2) : pal::panel(0);
        c.rect(86, y - 2, 289, y + 10, back);
        c.bevel(86, y - 2, 289, y + 10, hi, lo);
        // thin dividers between name, score and level
        for (int x : {172, 258}) {
            c.vline(x, y - 1, y + 9, lo);
            c.vline(x + 1, y - 1, y + 9, hi);
        }
        // the rank on a plate of its own, gold for the best
        const Metal m = r == 0 ? Metal::kBrass : Metal::kSteel;
        plate(c, 56, y - 2, 83, y + 10, m, r == 0 ? 9 : 6);
        char t[8];
        std::snprintf(t, sizeof t, "%2d", r + 1);
        draw_text_shadow(c, 62, y, t, r == 0 ? pal::panel(1) : pal::kTableText, r == 0 ? pal::brass(14) : pal::panel(0));
    }
    draw_text_shadow(c, kNameX, 190, "NAME", pal::glass(12), pal::panel(0));
    draw_text_shadow(c, kScoreX + 16, 190, "SCORE", pal::glass(12), pal::panel(0));
    draw_text_shadow(c, kLevelX - 8, 190, "LV", pal::glass(12), pal::panel(0));
    return c;
}

}  // namespace ag
