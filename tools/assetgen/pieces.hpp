// The pipe pieces of the well and the rejected-piece tile.
#pragma once
#include <cstdint>
#include <vector>

#include "canvas.hpp"

namespace ag {

inline constexpr int kTileW = 20, kTileH = 18, kKinds = 16;

// Where the water stands in a piece, per band (0 bottom rows 12-17, 1 middle 6-11, 2 top 0-5):
// 0 none, 1 columns 0-19, 2 columns 0-12, 3 columns 7-19, 4 columns 7-12. The well's own table;
// every tile draws its channel exactly there, so rising water fills the pipe and nothing else.
inline constexpr std::uint8_t kBandCodes[kKinds][3] = {
    {0, 1, 0}, {4, 4, 4}, {4, 2, 0}, {0, 2, 4}, {0, 3, 4}, {4, 3, 0}, {4, 2, 0}, {0, 2, 4},
    {0, 3, 4}, {4, 3, 0}, {0, 1, 4}, {4, 3, 4}, {4, 1, 0}, {4, 2, 4}, {4, 1, 4}, {4, 1, 4},
};

// True where the water of a filled piece of `kind` lies: pixel (x, y) of the cell.
bool in_channel(int kind, int x, int y);

Canvas piece_tile(int kind);
// The 48 records of the piece bank: set 0, then sets 1 and 2 as copies (the game never draws them).
std::vector<Canvas> piece_bank();
// A dead cell: a riveted plate with a hazard cross. Its middle row (9) and middle columns (9, 10)
// are plain, because the tank bonus stretches the tile into a panel by repeating exactly those.
Canvas out_tile();

}  // namespace ag
