/*
 * Draws each picture of the game, encodes it and pairs the bytes with a file name. One palette is
 * fetched first and shared by the palette file and by each PCX picture, so their colours agree.
 */
#include "assets.hpp"

#include "font.hpp"
#include "palette.hpp"
#include "pieces.hpp"
#include "screens.hpp"

namespace ag {

std::vector<DataFile> build_data_files() {
    const Palette p = game_palette();
    std::vector<DataFile> f;
    f.push_back({"screen.dax", palette_file(p)});
    f.push_back({"init_2.vor", encode_pcx(title_screen(), p)});
    f.push_back({"vorn2.vor", encode_pcx(intermission(), p)});
    // Yields scrback1.vor to scrback4.vor; background() answers 4 and anything beyond with the
    // same picture.
    for (int n = 1; n <= 4; ++n) f.push_back({"scrback" + std::to_string(n) + ".vor", encode_pcx(background(n), p)});
    f.push_back({"screen.vor", encode_pcx(play_screen(), p)});
    f.push_back({"sco_back.vor", encode_pcx(score_back(), p)});
    f.push_back({"score.vor", encode_pcx(score_table(), p)});
    f.push_back({"out.pcc", encode_pcx(out_tile(), p)});
    f.push_back({"item.bmp", sprite_bank("PIPEWELL ITEM", piece_bank(), 364)});
    f.push_back({"end.bmp", sprite_bank("PIPEWELL END", game_over_frames(), 1084)});
    f.push_back({"number.bmp", sprite_bank("PIPEWELL NUMBER", level_numbers(), 6484)});
    // The last argument counts a 4-byte header plus the pixels: 4 + 40 x 36 = 1444 here, 4 + 20 x
    // 18 = 364 for the pieces.
    f.push_back({"water.bmp", sprite_bank("PIPEWELL WATER", spill_frames(), 1444)});
    f.push_back({"font.bmp", font_file()});
    return f;
}

}  // namespace ag
