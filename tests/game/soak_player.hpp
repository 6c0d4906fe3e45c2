// The soak bot's player: it picks a column and a turn for every new piece by trying each
// placement on a copy of the well (and the preview's best answer to it), then plays it with real
// key strokes: Up taps for the turns, Left taps as the sideways pace allows, Down to drop.
#pragma once
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "soak_model.hpp"

namespace soak {

// Ends the soak with the state of the well: a rule was broken (defined by the soak's main).
[[noreturn]] void fail(const char* what);

// Key bytes waiting for the machine's next idle poll.
using KeyQueue = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

// How fast the piece falls, as the level's pacing reads it now.
struct Fall {
    bool rate = false;  // rate check: dnlvl pixels a tick; interval check: a pixel every dnlvl ticks
    int dnlvl = 1;
    int most_pixels_in(int ticks) const;
};
Fall fall_from_game();

// Whether a piece at (x, y) can be brought over to `col` before its bottom edge meets a column on
// the way, a move every two ticks at the latest.
bool reachable(const Well& w, int x, int y, int col, const Fall& f);

struct Placement {
    int col = 6;
    int kind = 0;
};

// The kind shown in the preview, read off the screen; -1 when the picture is not one of ours.
int preview_kind();

class Planner {
public:
    explicit Planner(std::mt19937& rng) : rng_(rng) {}
    // The best placement for `kind` falling at (x, y), with `next` the preview (or -1).
    // `live` holds, per column, the game's own side tests for a landing there (null: the model's).
    Placement choose(const Well& w, int x, int y, int kind, int next, const Fall& f, const Sides* live);
    Placement any(const Well& w, int x, int y, int kind, const Fall& f);

private:
    double leaf(const Well& w, Fate fate) const;
    double unknown(const Well& w, const Fall& f) const;
    std::mt19937& rng_;
};

struct PlayerStats {
    long pieces = 0;
    long rate_paced = 0;
    long planned_random = 0;
    long stray_taps = 0;
    long replans = 0;
    long not_dropped = 0;
    long turns = 0;
    long moves = 0;
    long side_checks = 0;   // placements whose side tests were asked of the game itself
    long previews_unread = 0;
};

class Player {
public:
    Player(std::mt19937& rng, KeyQueue& keys, PlayerStats& stats)
        : rng_(rng), keys_(keys), stats_(stats), planner_(rng) {}
    // A level's frames begin or end: nothing held, no piece known.
    void reset();
    // The program starts: its first piece is an elbow, the kind the preview holds at start.
    void new_run() { expect_kind_ = 2; }
    // The level's first piece is left unplayed: the next level begins with its preview.
    void pass_piece() { expect_kind_ = preview_kind(); }
    // After every frame of the game loop while a level runs: look at the piece and press keys.
    void frame();
    // True when a key held during the next frame may move or turn the piece.
    bool may_move_piece() const { return held_ == Held::kUp || held_ == Held::kLeft || held_ == Held::kRight; }

private:
    enum class Held { kNone, kUp, kLeft, kRight, kDown };
    void new_piece();
    void plan(bool fresh);
    void press(Held k);
    void release();
    bool can_enter(int col, int ticks_ahead) const;
    void live_sides(const Well& w, Sides (&out)[kCols]);

    std::mt19937& rng_;
    KeyQueue& keys_;
    PlayerStats& stats_;
    Planner planner_;
    Held held_ = Held::kNone;
    int held_frames_ = 0;
    int gap_ = 0;
    int from_x_ = 0, from_kind_ = 0;
    int last_y_ = 1 << 20;
    bool have_piece_ = false;
    bool drop_ = true;
    int next_kind_ = -1;    // the preview read when this piece came
    int expect_kind_ = -1;  // the kind the next piece must be
    Placement target_;
    int replans_ = 0;
    Held extra_tap_ = Held::kNone;
};

}  // namespace soak
