/*
 * Draws the single pictures and a set of composed game scenes in memory and writes each as a PNG.
 * A scene is built in layers on one canvas: background, play screen, counters and tank, then pool,
 * pieces and the water inside them, so a later step overwrites an earlier one. Canvases hold
 * palette indices, and colours are chosen only when a picture is written, which lets one scene be
 * written with different palettes.
 */
#include "preview.hpp"

#include <array>
#include <cstdio>
#include <string>

#include "font.hpp"
#include "layout.hpp"
#include "palette.hpp"
#include "pieces.hpp"
#include "png.hpp"
#include "screens.hpp"

namespace ag {
namespace {

using namespace layout;

// Both markers lie outside 0 to kKinds - 1, so they can share a board cell with piece kinds but
// must be sorted out before a kind is used as a table index.
constexpr int kEmpty = -1, kDead = 240;
using Board = std::array<std::array<int, 9>, 7>;  // [column][row from the bottom]

// The screen as the game shows it: 5 by 6 pixels for one, the shape of a 4:3 display.
void shot(const std::string& path, const Canvas& c, const Palette& p) { write_png(path, c, p, 5, 6); }

std::uint8_t water_at(int x, int y) { return pal::water(static_cast<int>(hash2(x, y, 3) % 6)); }

// Fills the well from row `surface` down to its last row. The pieces stand directly above, so
// `surface` is also the floor line for stack and fill.
void pool(Canvas& s, int surface) {
    for (int y = surface; y <= kWellY2; ++y)
        for (int x = kWellX1; x <= kWellX2; ++x) s.set(x, y, water_at(x, y));
}

void stack(Canvas& s, const Board& b, int surface) {
    const Canvas dead = out_tile();
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 9; ++r) {
            const int k = b[c][r];
            if (k == kEmpty) continue;
            // Board row 0 is the lowest, so tops are counted upwards: with 18-pixel cells and a
            // surface of 172, row 0 starts at y 154 and row 1 at 136.
            s.blit(k == kDead ? dead : piece_tile(k), kWellX1 + kCellW * c, surface - kCellH * (r + 1));
        }
}

// The water risen `height` rows above the floor line, where the band codes put it.
void fill(Canvas& s, const Board& b, int surface, int height) {
    for (int h = 1; h <= height; ++h) {
        const int row = (h - 1) / 18, y = surface - h, cy = kCellH - 1 - (h - 1) % 18;
        if (row > 8) break;
        for (int c = 0; c < 7; ++c) {
            const int k = b[c][row];
            // Empty and dead cells hold no water, and in_channel may only be asked about real
            // kinds.
            if (k < 0 || k >= kKinds) continue;
            for (int x = 0; x < kCellW; ++x)
                if (in_channel(k, x, cy)) s.set(kWellX1 + kCellW * c + x, y, water_at(x + c * 20, y));
        }
    }
}

// Lowers the water's surface by one row per step. Each copy moves the band down and leaves its top
// water row behind, so after n steps rows kBandY to kBandY + n are water. The steps must run in
// order from an untouched tank, and source and target overlap, so the copy must not read rows it
// has already overwritten.
void tank_steps(Canvas& s, int steps) {
    for (int i = 0; i < steps; ++i)
        s.copy_rect(kTankX1, kBandY + i, kTankX2, kBandY + kBandRows - 1 + i, kTankX1, kBandY + 1 + i);
    if (steps >= 2) {
        char t[16];
        // The first step counts for nothing: 2 steps show 0010N and 10 steps show 0090N.
        std::snprintf(t, sizeof t, "%04dN", (steps - 1) * 10);
        draw_text(s, kTankCounterX, kTankCounterY, t, pal::kWhite);
    }
}

void counters(Canvas& s, long hi, long score) {
    char t[16];
    draw_text(s, kHiLabelX, kCounterY, "HIGHSCORE", pal::kTableText);
    std::snprintf(t, sizeof t, "%07ld", hi);
    draw_text(s, kHiDigitsX, kCounterY, t, pal::kTableText);
    draw_text(s, kScoreLabelX, kCounterY, "SCORE", pal::kWhite);
    std::snprintf(t, sizeof t, "%07ld", score);
    draw_text(s, kScoreDigitsX, kCounterY, t, pal::kWhite);
}

Canvas level_screen(int bg) {
    Canvas s = background(bg);
    s.blit(play_screen(), 0, 0, true);
    return s;
}

// A level in play: a stack in the well, water up through part of it, a piece falling.
Canvas game_in_play(int bg, int tank, int height) {
    // The tank can only be advanced after the play screen is down, since its steps copy pixels
    // already drawn there.
    Canvas s = level_screen(bg);
    counters(s, 24310, 3485);
    tank_steps(s, tank);
    Board b;
    for (auto& col : b) col.fill(kEmpty);
    // Each inner list is one column read from the bottom up, with -1 for kEmpty. Board rows 5 to 8
    // keep the kEmpty set above.
    const int rows[7][5] = {{1, 1, 3, -1, -1}, {kDead, 2, 0, 7, -1}, {1, 13, 10, 15, 1},
                            {kDead, 0, 4, 11, -1}, {1, 14, 12, 2, 1}, {1, 8, 5, -1, -1}, {kDead, 6, 9, -1, -1}};
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 5; ++r) b[c][r] = rows[c][r];
    // The leak picture repeats this 172 to place its spill frames, so the two must change
    // together.
    const int surface = 172;
    pool(s, surface);
    stack(s, b, surface);
    // Must follow stack, because the tiles would otherwise cover the water drawn in their
    // channels.
    fill(s, b, surface, height);
    s.blit(piece_tile(12), kWellX1 + 3 * kCellW, 40);
    s.blit(piece_tile(4), kPreviewX, kPreviewY);
    return s;
}

// Grows the 20 by 18 tile into an 80 by 58 panel by copying its halves outwards one pixel at a
// time. The fixed ranges expect the tile at x 160 to 179, y 55 to 72: columns 169 and 170 are
// repeated until it spans 130 to 209.
void bonus_panel(Canvas& s, int tank, int wppl) {
    s.blit(out_tile(), kOutX, kOutY);
    for (int i = 0; i < 30; ++i) {
        s.copy_rect(160 - i, 55, 169 - i, 72, 159 - i, 55);
        s.copy_rect(170 + i, 55, 179 + i, 72, 171 + i, 55);
    }
    // Row 64, the tile's row 9, is repeated 40 times, which moves the bottom edge from 72 to 112.
    // This comes after the widening, so full-width rows are copied.
    for (int i = 0; i < 40; ++i) s.copy_rect(130, 64 + i, 209, 72 + i, 130, 65 + i);
    char t[32];
    std::snprintf(t, sizeof t, "F=%d", (tank - 1) * 10);
    draw_text(s, kPanelTextX, 68, t, pal::kWhite);
    std::snprintf(t, sizeof t, "W=%d", wppl);
    draw_text(s, kPanelTextX, 77, t, pal::kWhite);
    draw_text(s, kPanelTextX, 86, "S = F*W", pal::kWhite);
    // Equals the F and W printed above multiplied: tank 40 and wppl 30 give 390 * 30, shown as
    // 0011700.
    std::snprintf(t, sizeof t, "%07ld", static_cast<long>(tank - 1) * wppl * 10);
    draw_text(s, kPanelTextX, 95, t, pal::kWhite);
}

// Takes the cell size from the first picture, so `v` must not be empty and the others should match
// its size. The row count rounds up, and 2-pixel gaps in `back` surround the cells.
Canvas sheet_of(const std::vector<Canvas>& v, int per_row, std::uint8_t back) {
    const int w = v.front().w(), h = v.front().h();
    const int rows = (static_cast<int>(v.size()) + per_row - 1) / per_row;
    Canvas s(per_row * (w + 2) + 2, rows * (h + 2) + 2, back);
    for (std::size_t i = 0; i < v.size(); ++i)
        s.blit(v[i], 2 + static_cast<int>(i % per_row) * (w + 2), 2 + static_cast<int>(i / per_row) * (h + 2), true);
    return s;
}

// Every kind beside every other on the empty well: apart, touching, and full of water.
Canvas kinds_sheet() {
    // The upper four rows use a 24 by 22 pitch, which leaves gaps of 4 pixels; below them the 20
    // by 18 pitch makes tiles touch, empty ones from y 92 and full ones from y 132.
    Canvas s(8 * 24 + 4, 4 * 22 + 4 + 4 * 18 + 8, pal::kWell);
    for (int k = 0; k < kKinds; ++k) {
        const int col = k % 8, row = k / 8;
        Canvas empty = piece_tile(k), full = empty;
        for (int y = 0; y < kTileH; ++y)
            for (int x = 0; x < kTileW; ++x)
                if (in_channel(k, x, y)) full.set(x, y, water_at(x + k * 20, y));
        s.blit(empty, 4 + col * 24, 4 + row * 22);
        s.blit(full, 4 + col * 24, 4 + (row + 2) * 22);
        // touching, as they stand in the well
        s.blit(empty, 4 + col * 20, 4 + 4 * 22 + row * 18);
        s.blit(full, 16 + col * 20, 4 + 4 * 22 + 40 + row * 18);
    }
    return s;
}

}  // namespace

// A failed write throws and ends the run, so pictures written earlier stay and later ones are not
// made.
void write_previews(const std::string& dir) {
    const Palette p = game_palette();
    const std::string d = dir + "/";
    // the pictures as the files hold them
    write_png(d + "init_2.png", title_screen(), p, 3);
    write_png(d + "vorn2.png", intermission(), p, 3);
    for (int n = 1; n <= 4; ++n) write_png(d + "scrback" + std::to_string(n) + ".png", background(n), p, 3);
    write_png(d + "screen.png", play_screen(), p, 3);
    write_png(d + "sco_back.png", score_back(), p, 3);
    write_png(d + "score.png", score_table(), p, 3);
    write_png(d + "out.png", out_tile(), p, 12);
    write_png(d + "item.png", sheet_of(piece_bank(), 16, pal::grey(5)), p, 5);
    write_png(d + "kinds.png", kinds_sheet(), p, 5);
    write_png(d + "end.png", sheet_of(game_over_frames(), 3, pal::grey(5)), p, 6);
    write_png(d + "number.png", sheet_of(level_numbers(), 6, pal::grey(5)), p, 3);
    write_png(d + "water.png", sheet_of(spill_frames(), 6, pal::grey(5)), p, 5);
    {
        Canvas f(8 * 32 + 4, 8 * 2 + 6, pal::panel(2));
        std::string a, b;
        for (int i = 32; i < 64; ++i) a += static_cast<char>(i);
        for (int i = 64; i < 96; ++i) b += static_cast<char>(i);
        draw_text(f, 2, 2, a, pal::kWhite);
        draw_text(f, 2, 12, b, pal::kWhite);
        write_png(d + "font.png", f, p, 5);
    }
    {
        Canvas sw(16 * 10, 16 * 10);
        // Entry i sits at column i % 16 and row i / 16, so entry 35 is the fourth swatch of the
        // third row.
        for (int i = 0; i < 256; ++i) sw.rect(i % 16 * 10, i / 16 * 10, i % 16 * 10 + 9, i / 16 * 10 + 9, static_cast<std::uint8_t>(i));
        write_png(d + "palette.png", sw, p, 3);
    }

    // put together, in the colours of a level: ramp channels 1, 2, 0, 1 for backgrounds 1 to 4
    const int channel[5] = {0, 1, 2, 0, 1};
    for (int n = 1; n <= 4; ++n) {
        const Palette lp = level_palette(channel[n], n * 3, n);
        shot(d + "level_open_" + std::to_string(n) + ".png", background(n), lp);
        // Tank and water rise with n: background 1 gets 20 tank steps and 42 rows of water,
        // background 4 gets 38 and 78.
        shot(d + "play_" + std::to_string(n) + ".png", game_in_play(n, 14 + n * 6, 30 + n * 12), lp);
    }
    const Palette green = level_palette(1);
    {
        Canvas s = level_screen(1);
        counters(s, 10000, 0);
        tank_steps(s, 10);
        Board b;
        // A local Board starts with indeterminate values, so each cell is emptied before the
        // bottom row is set.
        for (auto& col : b) col.fill(kEmpty);
        const int row0[7] = {1, kDead, 1, 1, kDead, 1, kDead};
        for (int c = 0; c < 7; ++c) b[c][0] = row0[c];
        pool(s, 170);
        stack(s, b, 170);
        const auto nums = level_numbers();
        s.blit(nums[0], kNumberX, kNumberY);
        shot(d + "level_number.png", s, green);
        // Drawn on the same canvas at the same place, the twelfth number has to cover the first.
        s.blit(nums[11], kNumberX, kNumberY);
        shot(d + "level_number_12.png", s, level_palette(0));
    }
    {
        Canvas s = game_in_play(1, 40, 90);
        // The tank argument repeats the 40 given to game_in_play, so F=390 agrees with the
        // counter's 0390N.
        bonus_panel(s, 40, 30);
        shot(d + "bonus.png", s, green);
    }
    {
        Canvas s = game_in_play(2, 30, 60);
        const auto f = game_over_frames();
        // Two rows of three frames, the second 45 lower and 10 further right: frame 4 lands at
        // (160, 91).
        for (int k = 0; k < 6; ++k) s.blit(f[k], 110 + 40 * (k % 3) + 10 * (k / 3), 46 + 45 * (k / 3));
        shot(d + "game_over.png", s, level_palette(2));
    }
    {
        // water over the top of the pipe in column 0, drawn where the game draws it
        Canvas s = game_in_play(3, 30, 78);
        const auto f = spill_frames();
        // 172 - 78 = 94 is the highest water row, and the 36-row frames start 18 above it. The 78
        // must match the height passed to game_in_play. The frames are laid over one another, with
        // index 0 see-through.
        for (const Canvas& fr : f) s.blit(fr, 20 * 0 + 87, 172 - 78 - 18, true);
        shot(d + "leak.png", s, level_palette(0));
    }
    {
        Canvas s = background(4);
        s.blit(intermission(), 0, 0, true);
        draw_text(s, kCreditX, kCreditY1, "  LAY THE PIPES, MIND THE WATER  ", pal::kCredit);
        draw_text(s, kCreditX, kCreditY2, "   PRESS A KEY TO START A GAME    ", pal::kCredit);
        shot(d + "intermission.png", s, green);
    }
    {
        Canvas s(kScreenW, kScreenH);
        s.blit(title_screen(), 0, 0, true);
        shot(d + "title.png", s, p);
    }
    {
        Canvas s = score_back();
        s.blit(score_table(), 0, 0, true);
        const char* names[10] = {"ANNA", "ROB", "PIPER", "MAX", "", "LUKAS", "ZOE", "TOM", "ELLA", "KIM"};
        const long scores[10] = {98110, 77140, 52300, 41020, 40500, 10000, 10000, 10000, 10000, 10000};
        for (int r = 0; r < 10; ++r) {
            char t[16];
            const int y = kTableY + kTableStep * r;
            draw_text(s, kNameX, y, names[r], pal::kTableText);
            std::snprintf(t, sizeof t, "%09ld", scores[r]);
            draw_text(s, kScoreX, y, t, pal::kTableText);
            // The first five rows show levels 12 down to 08, the rest 00.
            std::snprintf(t, sizeof t, "%02d", r < 5 ? 12 - r : 0);
            draw_text(s, kLevelX, y, t, pal::kTableText);
        }
        // Row 4 has the empty name, and its cursor lies just below the 8 text rows.
        s.hline(kNameX, kNameX + 7, kTableY + kTableStep * 4 + 8, pal::kWhite);  // the name entry's cursor
        shot(d + "scores.png", s, level_palette(0, 5));
    }
}

}  // namespace ag
