// The title screen and the intermission screen.
#include <string_view>

#include "bigtext.hpp"
#include "draw.hpp"
#include "font.hpp"
#include "layout.hpp"
#include "pieces.hpp"
#include "screens.hpp"

namespace ag {
namespace {

using namespace layout;

// Half of what the text leaves over of the screen width goes to its left, so an odd remainder puts
// the spare pixel on the right. The width is measured at the same scale the text is drawn with;
// the two must agree or larger text drifts off centre.
void centred_text(Canvas& c, int y, std::string_view s, std::uint8_t col, std::uint8_t shadow, int scale = 1) {
    draw_text_shadow(c, (kScreenW - text_width(s, scale)) / 2, y, s, col, shadow, scale);
}

// The window and the shadow follow the radius, so lettering of another size keeps its proportions:
// a radius of 5.0 gives a window of 1.6 and a shadow offset of 3.0. Flanges stay at their default,
// so free letter ends get collars.
TubeStyle logo_style(double unit, double radius) {
    TubeStyle t;
    t.unit = unit;
    t.radius = radius;
    t.window = radius * 0.32;
    t.metal = Metal::kSteel;
    t.outline = pal::panel(0);
    t.shadow = radius * 0.6;
    t.shadow_colour = pal::panel(2);
    t.gap = 1.0;
    return t;
}

// A stretch of pipeline of our own pieces, partly filled with water.
void pipeline(Canvas& c, int x, int y, const int* kinds, int n, int filled) {
    // The tiles go left to right and the first `filled` of them carry water, so a run can only
    // fill from its left end. Water is painted into the tile's channel before the blit, and mixing
    // i into the hash gives equal pieces side by side different ripples.
    for (int i = 0; i < n; ++i) {
        Canvas t = piece_tile(kinds[i]);
        if (i < filled)
            for (int py = 0; py < kTileH; ++py)
                for (int px = 0; px < kTileW; ++px)
                    if (in_channel(kinds[i], px, py)) t.set(px, py, pal::water(static_cast<int>(hash2(px + i * 20, py, 5) % 6)));
        c.blit(t, x + i * kTileW, y);
    }
}

}  // namespace

Canvas title_screen() {
    Canvas c(kScreenW, kScreenH, pal::kBlack);
    // a pipe round the whole screen
    TubeStyle frame;
    frame.radius = 4.5;
    frame.window = 1.6;
    frame.metal = Metal::kCopper;
    frame.outline = pal::panel(0);
    // The run ends on the point it started from, which draw_runs takes as a closed loop without
    // collars. The corner plates come afterwards because they cover the bends.
    draw_runs(c, {{{6, 6}, {313, 6}, {313, 193}, {6, 193}, {6, 6}}}, frame);
    for (auto [x, y] : {std::pair{6, 6}, {313, 6}, {6, 193}, {313, 193}}) {
        plate(c, x - 6, y - 6, x + 6, y + 6, Metal::kBrass, 8);
        rivet(c, x - 1, y - 1, Metal::kBrass);
    }

    const TubeStyle logo = logo_style(5.4, 5.0);
    draw_tube_text_centred(c, kScreenW / 2, 32, "PIPEWELL", logo);
    centred_text(c, 100, "LAY THE PIPES", pal::brass(13), pal::panel(2));
    centred_text(c, 112, "KEEP THE WATER IN", pal::brass(13), pal::panel(2));

    // a pipeline fed from below, water rising into it from the left
    const int x0 = (kScreenW - 10 * kTileW) / 2, y0 = 140;
    // The risers below must stand in the columns of the pieces 12, 10 and 14, which are columns 2,
    // 5 and 7; moving one of these means moving its riser. With five tiles filled the water stops
    // just short of column 5, so only the riser under column 2 is filled.
    const int line[10] = {0, 0, 12, 0, 0, 10, 0, 14, 0, 0};
    pipeline(c, x0, y0, line, 10, 5);
    const int riser[1] = {1};
    pipeline(c, x0 + 2 * kTileW, y0 + kTileH, riser, 1, 1);
    pipeline(c, x0 + 5 * kTileW, y0 - kTileH, riser, 1, 0);
    pipeline(c, x0 + 7 * kTileW, y0 - kTileH, riser, 1, 0);
    pipeline(c, x0 + 7 * kTileW, y0 + kTileH, riser, 1, 0);
    return c;
}

Canvas intermission() {
    // laid over scrback4.vor: colour 0 shows the sea
    Canvas c(kScreenW, kScreenH, pal::kBlack);
    TubeStyle logo = logo_style(5.0, 4.6);
    logo.metal = Metal::kCopper;
    draw_tube_text_centred(c, kScreenW / 2, 10, "PIPEWELL", logo);

    // how to play, on a plate in the middle
    plate(c, 64, 66, 255, 150, Metal::kSteel, 6);
    display(c, 68, 70, 251, 146, pal::panel(3));
    for (auto [x, y] : {std::pair{65, 67}, {253, 67}, {65, 147}, {253, 147}}) rivet(c, x, y, Metal::kSteel);
    const std::uint8_t key = pal::brass(13), what = pal::grey(17);
    const int kx = 78, wx = 150;
    draw_text(c, kx, 78, "LEFT", key);
    draw_text(c, wx, 78, "MOVE LEFT", what);
    draw_text(c, kx, 90, "RIGHT", key);
    draw_text(c, wx, 90, "MOVE RIGHT", what);
    draw_text(c, kx, 102, "UP", key);
    draw_text(c, wx, 102, "TURN", what);
    draw_text(c, kx, 114, "DOWN", key);
    draw_text(c, wx, 114, "DROP", what);
    draw_text(c, kx, 126, "ESCAPE", key);
    draw_text(c, wx, 126, "END GAME", what);
    draw_text(c, 124, 137, "PRESS A KEY", pal::glass(13));

    // the two credit lines the game writes at (27, 165) and (27, 180), 34 cells each
    plate(c, kCreditX - 8, 157, kCreditX + kCreditChars * 8 + 7, 195, Metal::kSteel, 6);
    display(c, kCreditX - 4, 161, kCreditX + kCreditChars * 8 + 3, 191, pal::panel(2));
    for (auto [x, y] : {std::pair{kCreditX - 7, 158}, {kCreditX + kCreditChars * 8 + 5, 158},
                        {kCreditX - 7, 192}, {kCreditX + kCreditChars * 8 + 5, 192}})
        rivet(c, x, y, Metal::kSteel);
    return c;
}

}  // namespace ag
