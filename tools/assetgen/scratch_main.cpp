/*
 * Draws the piece tiles, a small stack and the font, and writes them as enlarged PNGs under
 * /tmp/ag. That directory must already exist: opening a file does not create it, and the exception
 * from write_png is not caught here, so it ends the program.
 */
#include <cstdio>
#include "pieces.hpp"
#include "png.hpp"
#include "palette.hpp"
#include "font.hpp"
using namespace ag;
int main() {
    Canvas sheet(4 + 17 * 24, 4 + 3 * 22, pal::grey(4));
    for (int k = 0; k < 16; ++k) {
        Canvas t = piece_tile(k);
        sheet.blit(t, 4 + k * 24, 4);
        // The water is painted on a copy, so the dry tile is left unchanged.
        Canvas w = t;
        for (int y = 0; y < 18; ++y) for (int x = 0; x < 20; ++x) if (in_channel(k, x, y)) w.set(x, y, pal::water(hash2(x,y)%6));
        sheet.blit(w, 4 + k * 24, 26);
    }
    // The seventeenth column, after the 16 kinds.
    sheet.blit(out_tile(), 4 + 16 * 24, 4);
    // a small stack
    int kinds[3][5] = {{1,10,0,12,1},{11,14,3,15,2},{5,0,13,9,6}};
    for (int r=0;r<3;++r) for (int c=0;c<5;++c) sheet.blit(piece_tile(kinds[r][c]), 4 + c*20, 48 + 0*r + r*0);
    write_png("/tmp/ag/tiles.png", sheet, game_palette(), 4);
    Canvas st(120, 60, pal::kWell);
    // kinds[0] is the top row here, as y grows downwards with r.
    for (int r=0;r<3;++r) for (int c=0;c<5;++c) st.blit(piece_tile(kinds[r][c]), 4 + c*20, 4 + r*18);
    write_png("/tmp/ag/stack.png", st, game_palette(), 6);
    Canvas ft(8*32+4, 8*2+4+20, 0);
    std::string s1, s2;
    for (int i = 32; i < 64; ++i) s1 += char(i);
    for (int i = 64; i < 96; ++i) s2 += char(i);
    draw_text(ft, 2, 2, s1, 255); draw_text(ft, 2, 12, s2, 255);
    draw_text(ft, 2, 24, "HIGHSCORE 0012345 SCORE", 103);
    write_png("/tmp/ag/font.png", ft, game_palette(), 4);
}
