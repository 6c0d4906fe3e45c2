/*
 * Plays one landing on a plain copy of the well. The copy comes from the game's globals, and
 * land() then writes the piece, decides its fate from the cells around it, lets the water rise and
 * reads the verdict, in that order, since each step reads what the one before left in the Well.
 * Apart from that first copy nothing here touches the game, so a Well can be copied and tried on
 * freely. Board columns run one ahead of well columns: well column c is board column c + 1, with
 * its neighbours at c and c + 2.
 */
#include "soak_model.hpp"

#include <cstring>

#include "well/board.hpp"

namespace soak {

namespace {

// The catalogue of pieces, side by side with its turns and its landing scores.
constexpr unsigned kSides[16] = {
    kLeft | kRight,          kBottomSide | kTop,  kBottomSide | kLeft, kLeft | kTop,
    kTop | kRight,           kRight | kBottomSide, kBottomSide | kLeft, kLeft | kTop,
    kTop | kRight,           kRight | kBottomSide, kLeft | kRight | kTop, kBottomSide | kRight | kTop,
    kLeft | kRight | kBottomSide, kBottomSide | kLeft | kTop, 15u, 15u,
};
// Turns run in closed rings of two or four (2, 3, 4, 5, back to 2), so four turns bring any kind
// back to itself.
constexpr int kTurn[16] = {1, 0, 3, 4, 5, 2, 7, 8, 9, 6, 11, 12, 13, 10, 15, 14};
constexpr int kScore[16] = {33, 33, 10, 10, 10, 10, 10, 10, 10, 10, 25, 25, 25, 25, 42, 42};

// Cells hold kind + 1, which leaves 0 free for empty; the marker and the wall lie outside the
// range and so have no openings.
bool is_piece(std::uint8_t code) { return code >= 1 && code <= 16; }
// A dead cell counts as a gap: water can run out into it just as into an empty one.
bool hollow(std::uint8_t code) { return code == kEmpty || code == kMarker; }
bool opens(std::uint8_t code, unsigned side) { return is_piece(code) && (kSides[code - 1] & side) != 0; }

// Pixels of one water row in a band (0 bottom, 1 middle, 2 top) of a piece.
int band_pixels(int kind, int band) {
    const unsigned s = kSides[kind];
    if (band == 0) return (s & kBottomSide) ? 6 : 0;
    if (band == 2) return (s & kTop) ? 6 : 0;
    const bool l = (s & kLeft) != 0, r = (s & kRight) != 0;
    return (l || r) ? (l && r ? 20 : 13) : 6;
}

// An open end under a hollow cell (row d above well column c), as the last look of the verdict
// reads it: a top opening, or a side opening of a piece without one.
bool open_under(const Well& w, int c, int d) {
    const int bcol = c + 1;
    if (!hollow(w.cell(bcol, d))) return false;
    const std::uint8_t under = w.cell(bcol, d - 1);
    if (opens(under, kTop)) return true;
    const bool left = hollow(w.cell(c, d - 1));
    const bool right = hollow(w.cell(c + 2, d - 1));
    // Only kinds without a top opening but with a side one are listed; an empty or dead cell below
    // falls to the default.
    switch (static_cast<int>(under) - 1) {
        case 0: case 12: return left || right;
        case 2: case 6: return left;
        case 5: case 9: return right;
        default: return false;
    }
}

}  // namespace

unsigned sides_of(int kind) { return kSides[kind & 15]; }
int turned(int kind) { return kTurn[kind & 15]; }
int landing_score(int kind) { return kScore[kind & 15]; }
bool same_shape(int a, int b) { return kSides[a & 15] == kSides[b & 15]; }

std::uint8_t Well::cell(int bcol, int row) const {
    // Walls are tested before the top, so a place beside the well stays wall even above the last
    // row.
    if (bcol < 0 || bcol > 8 || row < 0) return kWall;
    if (row >= kRows) return kEmpty;
    return board[bcol][row];
}

Well well_from_game() {
    Well w;
    // The sizes are those of Well's own arrays, so the game's must have the same byte layout,
    // column by column.
    std::memcpy(w.board, pw::board, sizeof w.board);
    std::memcpy(w.brdhigh, pw::brdhigh, sizeof w.brdhigh);
    w.high = pw::high;
    w.surface = pw::surface;
    w.wthighy = pw::wthighy;
    w.wppl = pw::wppl;
    return w;
}

Sides sides_at(const Well& w, int col) {
    const int r = w.brdhigh[col] - 1;
    const std::uint8_t left = w.cell(col, r), right = w.cell(col + 2, r), below = w.cell(col + 1, r - 1);
    Sides s;
    // Accepting and closed are not opposites: an empty neighbour is both. A dead one is closed,
    // does not accept, and still counts as occupied.
    s.accepts_left = left == kEmpty || opens(left, kRight);
    s.accepts_right = right == kEmpty || opens(right, kLeft);
    s.fed_from_below = opens(below, kTop);
    s.closed_left = !opens(left, kRight);
    s.closed_right = !opens(right, kLeft);
    s.closed_below = !opens(below, kTop);
    s.occupied_beside = left != kEmpty || right != kEmpty;
    return s;
}

bool accepted(int kind, const Sides& s) {
    switch (kind) {
        // With nothing feeding from below, the occupied test makes sure that at least one side
        // really joins a pipe, not just two empty cells.
        case 0: case 10: return s.accepts_left && s.accepts_right && s.closed_below && s.occupied_beside;
        case 1: return s.closed_left && s.closed_right && s.fed_from_below;
        case 2: case 6: case 13: return s.accepts_left && s.closed_right && s.fed_from_below;
        // These have no bottom opening and one side, so that side must meet an actual opening; an
        // empty neighbour is not enough. The top is never asked about, as nothing lies above a
        // fresh landing.
        case 3: case 7: return !s.closed_left && s.closed_right && s.closed_below;
        case 4: case 8: return s.closed_left && !s.closed_right && s.closed_below;
        case 5: case 9: case 11: return s.closed_left && s.accepts_right && s.fed_from_below;
        case 12: case 14: case 15: return s.accepts_left && s.accepts_right && s.fed_from_below;
        default: return false;
    }
}

Fate fate_of(int kind, const Sides& s) {
    if (accepted(kind, s)) return Fate::kStays;
    // A misfit that no neighbour opens towards stays as a dead cell; if even one opening faces it,
    // it is taken out instead.
    if (s.closed_left && s.closed_right && s.closed_below) return Fate::kDead;
    return Fate::kTakenOut;
}

void pump(Well& w) {
    int temp = w.wppl;
    int oldtemp = 0;
    bool first = true;
    while (temp > 0) {
        ++w.wthighy;
        // At height 25 the pixel row is 24, which gives board row 1 and band 1, the middle.
        const int row = (w.wthighy - 1) / kCellH;
        const int band = ((w.wthighy - 1) % kCellH) / 6;
        for (int c = 0; c < kCols; ++c) {
            const std::uint8_t code = w.cell(c + 1, row);
            if (is_piece(code)) temp -= band_pixels(code - 1, band);
        }
        // A pixel row that takes no water ends the rise, one row higher still. The first row has
        // nothing to compare with, so in an empty well the water climbs three rows. This also ends
        // the loop above the pipes, where nothing can drink.
        if (!first && temp == oldtemp) {
            ++w.wthighy;
            break;
        }
        first = false;
        oldtemp = temp;
    }
}

bool leaks(const Well& w) {
    int row = (w.wthighy - 1) / kCellH;
    if (row > 0) {
        for (int i = 1; i <= kCols; ++i) {
            if (hollow(w.cell(i, row)) && opens(w.cell(i, row - 1), kTop)) return true;
        }
    }
    // Side openings lie in the middle band, so they count six pixels later than a top: for row 1,
    // from height 25 instead of 19. Row 0 is skipped in both looks.
    row = (w.wthighy - 7) / kCellH;
    if (row > 0) {
        for (int i = 1; i <= kCols; ++i) {
            if (!hollow(w.cell(i, row))) continue;
            if (opens(w.cell(i - 1, row), kRight) || opens(w.cell(i + 1, row), kLeft)) return true;
        }
    }
    return false;
}

int verdict(const Well& w) {
    // The order decides: a leak loses even when the bottom is reached on the same landing.
    if (leaks(w)) return 3;
    if (w.surface >= kBottom) return 2;
    for (int c = 0; c < kCols; ++c) {
        for (int d = 1; d <= w.brdhigh[c]; ++d) {
            // With the surface at 100, three pieces in the start column leave 46 and play goes on;
            // four leave 28, which is lost.
            if (open_under(w, c, d)) return (w.surface - kCellH * w.brdhigh[6] > kStartColumnLimit) ? 0 : 3;
        }
    }
    return 1;
}

int open_ends(const Well& w) {
    int n = 0;
    for (int c = 0; c < kCols; ++c) {
        for (int d = 1; d <= w.brdhigh[c]; ++d) {
            if (open_under(w, c, d)) ++n;
        }
    }
    return n;
}

int leak_sites(const Well& start, int cap, LeakSite* out, int max) {
    Well w = start;
    bool seen[9][10] = {};
    int n = 0;
    const auto site = [&](int bcol, int row, int when) {
        // The row test must come first, as it keeps the index inside `seen`. Once `out` is full
        // later sites are dropped, so the earliest are kept.
        if (row >= kRows || seen[bcol][row] || n >= max) return;
        seen[bcol][row] = true;
        const int c = bcol - 1;
        // A dead cell is never filled; its column can take no piece there.
        const int need = w.cell(bcol, row) == kMarker ? 100 : row - w.brdhigh[c] + 1;
        out[n++] = {when, need < 1 ? 1 : need};
    };
    for (int when = 1; when <= cap && w.surface < kBottom; ++when) {
        ++w.surface;
        pump(w);
        int row = (w.wthighy - 1) / kCellH;
        if (row > 0) {
            for (int i = 1; i <= kCols; ++i) {
                if (hollow(w.cell(i, row)) && opens(w.cell(i, row - 1), kTop)) site(i, row, when);
            }
        }
        row = (w.wthighy - 7) / kCellH;
        if (row > 0) {
            for (int i = 1; i <= kCols; ++i) {
                if (!hollow(w.cell(i, row))) continue;
                if (opens(w.cell(i - 1, row), kRight) || opens(w.cell(i + 1, row), kLeft)) site(i, row, when);
            }
        }
    }
    // Found in order of `when` already.
    return n;
}

Landing land(Well& w, int col, int kind, const Sides* given) {
    Landing out;
    if (w.brdhigh[col] < kRows) {
        w.board[col + 1][w.brdhigh[col]] = static_cast<std::uint8_t>(kind + 1);
        ++w.brdhigh[col];
    }
    if (w.brdhigh[col] > w.high) w.high = w.brdhigh[col];
    ++w.surface;

    // The side tests expect the piece already counted in its column's height, so they come after
    // the write; answers passed in must describe that same state.
    const Sides s = given != nullptr ? *given : sides_at(w, col);
    out.fate = fate_of(kind, s);
    const int r = w.brdhigh[col] - 1;
    if (out.fate == Fate::kDead && r >= 0) {
        // A dead piece keeps its height in the column but no longer drinks or opens; one taken out
        // gives its height back, while `high` stays raised.
        w.board[col + 1][r] = kMarker;
    } else if (out.fate == Fate::kTakenOut) {
        if (r >= 0) w.board[col + 1][r] = kEmpty;
        if (w.brdhigh[col] > 0) --w.brdhigh[col];
    }
    pump(w);
    out.verdict = verdict(w);
    return out;
}

}  // namespace soak
