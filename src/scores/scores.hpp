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

// The table file, the file a new table is written to before it replaces the old one, and where
// a file that is not ours is kept before the default table takes its place.
inline constexpr const char* kScoreFile = "score.dat";
inline constexpr const char* kScoreTemp = "score.tmp";
inline constexpr const char* kScoreBad = "score.bad";

// score file
void initscrsv();
void defaultscore();
void filesave(const _scr* scrorder);
void readtable(_scr* scrorder);     // the table read of the high-score screen
// field-by-field codec of one record, little-endian
void encode_scr(const _scr& r, uchar out[kScrBytes]);
_scr decode_scr(const uchar in[kScrBytes]);
_scr default_scr();                 // nine blanks, 10000 points, level 0

// high-score screen
void save();
void scoresave();
void printscr(const _scr* scrorder);
void writename(_scr* scrorder, sint ord);
sint cursor(uchar npt, sint ord);

void reset_scores();     // tests: cursor statics back to 0, the table's trouble not yet said
void reset_scorefile();  // the table's trouble not yet said (part of reset_scores)

}  // namespace pw
