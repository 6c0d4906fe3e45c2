// The soak bot's own model of the well: the rules of a landing, the rising water and the verdict,
// written out again apart from the game's code, so that the bot can try a placement on a copy of
// the board, and the soak can hold every real landing against what the rules say must follow.
#pragma once
#include <cstdint>

namespace soak {

inline constexpr int kCols = 7;
inline constexpr int kRows = 9;
inline constexpr int kCellH = 18;
inline constexpr int kBottom = 190;
inline constexpr int kStartColumnLimit = 37;
inline constexpr std::uint8_t kEmpty = 0, kMarker = 240, kWall = 255;

// The open sides of each of the sixteen kinds, and what a turn makes of it.
enum Side : unsigned { kLeft = 1, kRight = 2, kBottomSide = 4, kTop = 8 };
unsigned sides_of(int kind);
int turned(int kind);
int landing_score(int kind);
// The same sides, the same water: kinds that differ only in their picture.
bool same_shape(int a, int b);

struct Well {
    std::uint8_t board[9][9] = {};   // [board column][row], columns 0 and 8 the walls
    std::uint8_t brdhigh[kCols] = {};
    int high = 0;
    int surface = 0;
    int wthighy = 0;
    int wppl = 0;

    // Over the top of the board the well is open; beside the walls and under the bottom row
    // nothing opens.
    std::uint8_t cell(int bcol, int row) const;
    bool operator==(const Well&) const = default;
};

Well well_from_game();

// The answers of the three side tests and the occupancy test, for the cell just landed in
// well column `col` (its column's height already counts it).
struct Sides {
    bool accepts_left = false, accepts_right = false, fed_from_below = false;   // blchk 0, 1, 2
    bool closed_left = false, closed_right = false, closed_below = false;       // notblchk 0, 1, 2
    bool occupied_beside = false;                                               // sidechk
    bool operator==(const Sides&) const = default;
};
Sides sides_at(const Well& w, int col);

enum class Fate { kStays, kDead, kTakenOut };
bool accepted(int kind, const Sides& s);
Fate fate_of(int kind, const Sides& s);

struct Landing {
    Fate fate = Fate::kStays;
    int verdict = 0;   // 0 play on, 1 closed network, 2 bottom reached, 3 lost
};
// The whole landing of `kind` in well column `col`: written, sunk, checked, watered, judged.
// `s` gives the side answers to use instead of the model's own, when the caller has them.
Landing land(Well& w, int col, int kind, const Sides* s = nullptr);

// One landing's rise of the water.
void pump(Well& w);
// The verdict after a landing, with no spill drawn: water at an opening, the bottom reached, an
// open end left (with room in the start column), or none.
int verdict(const Well& w);
// Its first two looks alone: does the water stand at an opening?
bool leaks(const Well& w);
// Every open end the verdict's last look would find, not just the first.
int open_ends(const Well& w);
// Where and when the water would leak if no more pipe came: for each empty or dead cell that an
// opening faces, the landing after which the water reaches it, and how many pieces its column
// still needs before a piece can fill it. Sorted by `when`; returns how many were found.
struct LeakSite {
    int when = 0;
    int need = 0;
};
int leak_sites(const Well& w, int cap, LeakSite* out, int max);

}  // namespace soak
