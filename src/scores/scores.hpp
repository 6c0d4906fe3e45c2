// The high scores: "score.dat" and the high-score screen with name entry.
#pragma once
#include <chrono>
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

// The table file, and where a file that is not ours is kept before the default table takes its
// place.
inline constexpr const char* kScoreFile = "score.dat";
inline constexpr const char* kScoreBad = "score.bad";

// score file
void initscrsv();
void defaultscore();
// Ranks what this game adds to the table it read into the table as it is now on the disk
// (another game may have saved meanwhile) and writes that; true when scrorder now holds more
// than this game put in it.
bool filesave(_scr* scrorder);
void readtable(_scr* scrorder);     // the table read of the high-score screen
// field-by-field codec of one record, little-endian
void encode_scr(const _scr& r, uchar out[kScrBytes]);
_scr decode_scr(const uchar in[kScrBytes]);
_scr default_scr();                 // nine blanks, 10000 points, level 0

// high-score screen
// Told when the name entry begins on table row `row` (0 the top) and when it is over (-1), for a
// host's own help with typing the name; null for none.
extern void (*name_hook)(sint row);
void save();
void scoresave();
void printscr(const _scr* scrorder);
void writename(_scr* scrorder, sint ord);
sint cursor(uchar npt, sint ord);

void reset_scores();     // tests: cursor statics back to 0, the table's trouble not yet said
void reset_scorefile();
// How long a game waits for another to let go of the table (10 s).
void set_table_lock_wait(std::chrono::milliseconds wait);  // the table's trouble not yet said (part of reset_scores)

}  // namespace pw
