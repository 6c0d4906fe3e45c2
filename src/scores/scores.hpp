// The high scores: "score.dat" and the high-score screen with name entry.
#pragma once
#include <cstddef>
#include "pc/dos_types.hpp"

namespace pw {

struct _scr {
    char name[10];   // nine characters padded with spaces, then NUL
    slong score;
    sint brdnum;     // level counted from 1; 0 in default entries
    char nouse[16];
};
inline constexpr std::size_t kScrBytes = 32;
inline constexpr std::size_t kScoreFileBytes = 336;
extern const uchar prefix[12];

// score file
void initscrsv();
void defaultscore();
void filesave(const _scr* scrorder);
void readtable(_scr* scrorder);     // the table read of the high-score screen
// field-by-field codec of one record, little-endian
void encode_scr(const _scr& r, uchar out[kScrBytes]);
_scr decode_scr(const uchar in[kScrBytes]);

// high-score screen
void save();
void scoresave();
void printscr(const _scr* scrorder);
void writename(_scr* scrorder, sint ord);
sint cursor(uchar npt, sint ord);

void reset_scores();  // tests: cursor statics back to 0

}  // namespace pw
