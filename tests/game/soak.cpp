// pipewell-soak: a bot plays whole games headless on the virtual clock and, after every frame of
// the game loop, the well is checked for states a game must never reach.
//
//   pipewell-soak [--games N] [--seed S] [--later-levels PERCENT] [--escapes PERCENT] [--quiet]
//
// The bot plays to win: for every new piece it tries each column and turn on its own copy of the
// well (with the preview's best answer, and for the most promising a third piece of any kind
// after that), prefers placements the landing check accepts that leave the fewest open pipe ends
// and the most time before a leak, and plays them with real key strokes. A few pieces go to a
// random place or get a stray tap, so that no two games are alike. A share of the games begins
// on a later level, dealt from a shuffled deck, so that every level's table, speed and background
// is played; a few are left with Escape in the middle of a level. Every landing is held against
// the rules of the well: where the piece ended up, the column heights, the water, the verdict and
// the score it paid; every new piece against the preview.
//
// Run it in a folder that holds the data files; the games themselves run in a scratch copy, so
// the folder's "score.dat" is left alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

#include "game/game.hpp"
#include "pc/pc.hpp"
#include "platform/interval.hpp"
#include "platform/multikey.hpp"
#include "soak_model.hpp"
#include "soak_player.hpp"
#include "well/board.hpp"

namespace fs = std::filesystem;

namespace {

// Where the program is: what the bot may press, and what a frame of the game loop means.
enum class Phase { kIntermission, kPlay, kBetween, kScores, kLeaving };

struct LevelTally {
    long played = 0, closed = 0, bottom = 0, lost = 0, landings = 0;
};

struct Stats {
    long games_started = 0;   // in this run
    long games_done = 0;
    long games_jumped = 0;    // begun on a later level
    long landings = 0;
    long landings_checked = 0;
    long frames = 0;
    long runs = 0;
    long won_all = 0;
    long bonuses = 0;
    long long bonus_points = 0;
    long lost_to_leaks = 0;
    long lost_to_full_start = 0;
    long escapes = 0;         // games left with Escape during play
    long escapes_at_once = 0; // of those, by the way out of a fade
    std::vector<long> reached = std::vector<long>(12, 0);  // games whose highest level was i
    std::vector<LevelTally> levels = std::vector<LevelTally>(12);
    int game_level = 0;
    long target = 0;
    int later_share = 50;     // percent of the games begun on a later level
    int escape_share = 2;     // percent of the games left with Escape during play
    std::vector<int> deck;    // the later levels still to be dealt
    int escape_at = -1;       // the landing of this game after which Escape is pressed
    long game_landings = 0;
    bool quitting = false;
    bool first_frame_of_game = false;
    Phase phase = Phase::kIntermission;
    soak::PlayerStats player;
};
Stats st;

// The well as the last frame left it: the next landing is judged against it.
struct Before {
    bool valid = false;
    bool piece_may_move = false;
    soak::Well well;
    int x = 0, blnum = 0;
    long score = 0;
};
Before before;

// The data folder the soak was started in, and the scratch copy the games run in.
fs::path g_data, g_work;

void remove_work() {
    if (g_work.empty()) return;
    std::error_code ec;
    fs::current_path(g_data, ec);
    fs::remove_all(g_work, ec);
    g_work.clear();
}

}  // namespace

namespace soak {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr,
                 "pipewell-soak: FAILED after %ld games, %ld landings: %s\n"
                 "  level %d x %d y %d blnum %d dn %d surface %d high %d wthighy %d tank %d score %ld\n"
                 "  brdhigh %d %d %d %d %d %d %d\n",
                 st.games_done, st.landings, what, pw::level, pw::x, pw::y, pw::blnum, pw::dn, pw::surface, pw::high,
                 pw::wthighy, pw::tank, static_cast<long>(pw::score), pw::brdhigh[0], pw::brdhigh[1], pw::brdhigh[2],
                 pw::brdhigh[3], pw::brdhigh[4], pw::brdhigh[5], pw::brdhigh[6]);
    for (int r = soak::kRows - 1; r >= 0; --r) {
        std::fprintf(stderr, "  row %d:", r);
        for (int c = 0; c <= 8; ++c) std::fprintf(stderr, " %3d", pw::board[c][r]);
        std::fprintf(stderr, "\n");
    }
    remove_work();
    std::exit(2);
}

}  // namespace soak

namespace {

using soak::fail;

std::mt19937& rng() {
    static std::mt19937 r;
    return r;
}

soak::KeyQueue& keys() {
    static soak::KeyQueue q;
    return q;
}

soak::Player& player() {
    static soak::Player p(rng(), keys(), st.player);
    return p;
}

void check_well() {
    if (pw::x < 0 || pw::x > 6) fail("the piece left the well");
    if (pw::blnum < 0 || pw::blnum > 15) fail("the falling piece is of no kind");
    if (pw::surface > pw::kBottom) fail("the floor line passed the bottom");
    if (pw::level < 0 || pw::level > 11) fail("a level outside 0 to 11 is played");
    if (pw::wthighy < 0 || pw::tank < 0) fail("the water or the tank went below nothing");
    if (pw::hiscore < pw::score) fail("the high score fell behind the score");
    int tallest = 0;
    for (int c = 0; c < 7; ++c) {
        const int h = pw::brdhigh[c];
        if (h > 9) fail("a column is higher than the board");
        if (h > tallest) tallest = h;
        for (int r = 0; r < 9; ++r) {
            const bool filled = pw::board[c + 1][r] != pw::kEmpty;
            if (filled != (r < h)) fail("a column's height does not match its cells");
        }
    }
    // Only landings count toward the tallest column, not the bottom row.
    if ((tallest > 1 && pw::high < tallest) || pw::high > 9) fail("the tallest column of the level is not counted");
    for (int r = 0; r < 9; ++r) {
        if (pw::board[0][r] != pw::kWall || pw::board[8][r] != pw::kWall) fail("a wall of the board is broken");
        for (int c = 1; c <= 7; ++c) {
            const pw::uchar v = pw::board[c][r];
            if (!(v <= 16 || v == pw::kMarker)) fail("a cell holds no known code");
        }
    }
}

void check_level_start() {
    const int lv = pw::level;
    if (pw::surface != pw::lsur[lv] || pw::wppl != pw::lwpp[lv]) fail("a level began off its table");
    if (pw::high != 0 || pw::wthighy != 0) fail("a level began with old water or height");
    // The pool fill steps the tank once for every odd row of the pool.
    if (pw::tank != (pw::kBottom + 1 - pw::surface) / 2) fail("the starting water gave the wrong tank");
    const int speed = pw::ldnl[lv];
    const bool rate = pw::chchk == &pw::_michk;
    if (rate != (speed >= 10) || pw::dnlvl != (speed >= 10 ? speed - 9 : 10 - speed)) {
        fail("a level began at the wrong pace");
    }
    int pipes = 0;
    for (int c = 1; c <= 7; ++c) {
        if (pw::board[c][0] == 2) {
            ++pipes;
        } else if (pw::board[c][0] != pw::kMarker) {
            fail("the bottom row holds something other than pipes and dead cells");
        }
        if (pw::brdhigh[c - 1] != 1) fail("a column began at another height than 1");
    }
    if (pipes < 3 || pipes > 5) fail("the bottom row has fewer than 3 or more than 5 pipes");
    // The level's first frame may already have taken a step of the fall, and a key held from the
    // intermission a step to the left.
    if (pw::x < 5 || pw::y < pw::kStartY || pw::y > pw::kStartY + 1) {
        fail("the first piece did not start at the top of column 6");
    }
}

// A landing happened in the last frame: it must have done what the rules say.
void check_landing() {
    ++st.landings;
    ++st.game_landings;
    ++st.levels[static_cast<std::size_t>(pw::level)].landings;
    if (!before.valid || before.piece_may_move) return;
    ++st.landings_checked;
    soak::Well w = before.well;
    const soak::Landing l = soak::land(w, before.x, before.blnum);
    const int verdict = pw::end == 0 ? 0 : pw::end == 1 ? 3 : (pw::surface >= pw::kBottom ? 2 : 1);
    if (verdict != l.verdict) {
        char what[96];
        std::snprintf(what, sizeof what, "a landing gave verdict %d where the rules give %d", verdict, l.verdict);
        fail(what);
    }
    soak::Well now = soak::well_from_game();
    if (verdict == 1) {
        // The final fill has run the water on past the top of the stack.
        if (now.wthighy < now.high * soak::kCellH + 5 || now.wthighy < w.wthighy) fail("the final fill stopped short");
        now.wthighy = w.wthighy;
    }
    if (!(now == w)) fail("a landing left the well otherwise than the rules say");
    long paid = soak::landing_score(before.blnum);
    if (verdict == 1 || verdict == 2) {
        const long bonus = static_cast<long>(pw::tank - 1) * pw::wppl * 10;
        paid += bonus;
        ++st.bonuses;
        st.bonus_points += bonus;
    }
    if (static_cast<long>(pw::score) - before.score != paid) {
        fail("a landing paid another score than its piece and bonus");
    }
}

void take_before() {
    before.valid = true;
    before.piece_may_move = player().may_move_piece();
    before.well = soak::well_from_game();
    before.x = pw::x;
    before.blnum = pw::blnum;
    before.score = static_cast<long>(pw::score);
}

// Spread evenly over the games, so that even a short soak has its share.
bool begins_later() {
    const long g = st.games_done;
    return (g + 1) * st.later_share / 100 > g * st.later_share / 100;
}

// The later levels come from a shuffled deck, so every one of them is played in turn; the fast
// ones, which few games reach from the first level, are in it twice.
int deal_level() {
    if (st.deck.empty()) {
        for (int lv = 1; lv <= 11; ++lv) st.deck.push_back(lv);
        for (int lv = 6; lv <= 11; ++lv) st.deck.push_back(lv);
        std::shuffle(st.deck.begin(), st.deck.end(), rng());
    }
    const int lv = st.deck.back();
    st.deck.pop_back();
    return lv;
}

void on_frame() {
    ++st.frames;
    if (st.phase == Phase::kLeaving) {
        // Escape is on its way: the frame loop ends once it is seen.
        check_well();
        return;
    }
    if (st.phase != Phase::kPlay) {
        // The first frame of a level.
        st.phase = Phase::kPlay;
        before.valid = false;
        player().reset();
        check_level_start();
        if (st.first_frame_of_game) {
            st.first_frame_of_game = false;
            if (begins_later()) {
                // This level is left as if it had been won, and the game goes on to set up the
                // dealt one as its next, with its own table, speed and picture.
                ++st.games_jumped;
                player().pass_piece();
                pw::level = static_cast<pw::sint>(deal_level() - 1);
                pw::end = -1;
                st.phase = Phase::kBetween;
                return;
            }
        }
        ++st.levels[static_cast<std::size_t>(pw::level)].played;
    }
    if (pw::level > st.game_level) st.game_level = pw::level;
    check_well();
    if (before.valid && pw::surface == before.well.surface + 1) {
        check_landing();
    } else if (before.valid && pw::surface != before.well.surface) {
        fail("the floor line moved without a landing");
    }
    if (pw::end != 0) {
        LevelTally& t = st.levels[static_cast<std::size_t>(pw::level)];
        if (pw::end == 1) {
            ++t.lost;
            ++(soak::leaks(soak::well_from_game()) ? st.lost_to_leaks : st.lost_to_full_start);
        } else if (pw::surface >= pw::kBottom) {
            ++t.bottom;
        } else {
            ++t.closed;
        }
        st.phase = (pw::end == 1 || pw::level == 11) ? Phase::kScores : Phase::kBetween;
        player().reset();
        before.valid = false;
        return;
    }
    if (pw::y + pw::kCellH >= pw::surface - pw::kCellH * pw::brdhigh[pw::x]) {
        fail("the falling piece is inside the stack");
    }
    if (st.escape_at >= 0 && st.game_landings >= st.escape_at) {
        // Leave in the middle of a level: still held when the high-score screen's first fade
        // begins, Escape ends the program through the way out.
        player().reset();
        keys().emplace_back(pw::kKeyEsc, 27);
        st.phase = Phase::kLeaving;
        ++st.escapes;
        return;
    }
    player().frame();
    take_before();
}

void end_of_game_tally() {
    if (st.games_started > 0) {
        ++st.games_done;
        ++st.reached[static_cast<std::size_t>(st.game_level)];
    }
}

void on_game() {
    end_of_game_tally();
    st.game_level = 0;
    st.game_landings = 0;
    st.escape_at = -1;
    if (std::uniform_int_distribution<int>(0, 99)(rng()) < st.escape_share) {
        st.escape_at = std::uniform_int_distribution<int>(0, 40)(rng());
    }
    st.first_frame_of_game = true;
    st.phase = Phase::kIntermission;
    before.valid = false;
    ++st.games_started;
    if (st.games_done >= st.target) {
        st.quitting = true;
    }
}

// The bot's hands: the player's key strokes during a level, random but well-formed ones on the
// intermission and the high-score screens, Escape only to leave.
class Bot final : public pc::Host {
public:
    void on_idle_poll(pc::Machine& m) override {
        if (st.quitting) {
            if (!esc_) {
                keys().clear();
                release_held(m);
                m.push_key_byte(pw::kKeyEsc, 27);
                esc_ = true;
            }
            return;
        }
        const bool screens =
            st.phase == Phase::kIntermission || st.phase == Phase::kScores || st.phase == Phase::kLeaving;
        if (!screens) release_held(m);
        for (const auto& [byte, ch] : keys()) m.push_key_byte(byte, ch);
        keys().clear();
        if (!screens) return;
        if (wait_ > 0) {
            --wait_;
            return;
        }
        if (held_ != 0) {
            release_held(m);
            wait_ = pick(5, 300);
            return;
        }
        press_random(m);
        wait_ = pick(1, 120);
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng()); }
    void release_held(pc::Machine& m) {
        if (held_ != 0) m.push_key_byte(static_cast<std::uint8_t>(held_ | 0x80));
        held_ = 0;
    }
    void press_random(pc::Machine& m) {
        struct Key { std::uint8_t scan, ch; int weight; };
        // On the high-score screen mostly letters, a mistake now and then, and at last Enter.
        static const Key any[] = {
            {pw::kKeyDown, 0, 30}, {pw::kKeyLeft, 0, 20}, {pw::kKeyRight, 0, 20}, {pw::kKeyUp, 0, 20},
            {0x1E, 'a', 2}, {0x30, 'b', 1}, {0x2E, 'C', 1}, {0x02, '1', 1}, {0x39, ' ', 1},
            {0x0E, 8, 1}, {0x1C, 13, 2}, {0x0F, 9, 1},
        };
        static const Key name[] = {
            {0x1E, 'a', 10}, {0x30, 'b', 6}, {0x2E, 'C', 6}, {0x02, '1', 3}, {0x39, ' ', 2}, {0x34, '.', 1},
            {0x0E, 8, 3}, {0x1C, 13, 4}, {0x0F, 9, 1}, {pw::kKeyLeft, 0, 2}, {pw::kKeyDown, 0, 2},
        };
        const bool naming = st.phase != Phase::kIntermission;
        const Key* table = naming ? name : any;
        const std::size_t n = naming ? std::size(name) : std::size(any);
        int total = 0;
        for (std::size_t i = 0; i < n; ++i) total += table[i].weight;
        int r = pick(0, total - 1);
        for (std::size_t i = 0; i < n; ++i) {
            if (r < table[i].weight) {
                m.push_key_byte(table[i].scan, table[i].ch);
                held_ = table[i].scan;
                return;
            }
            r -= table[i].weight;
        }
    }
    int wait_ = 0;
    std::uint8_t held_ = 0;
    bool esc_ = false;
};

void copy_data_files(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(from)) {
        if (!e.is_regular_file()) continue;
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (name == "score.dat") continue;
        if (ext == ".vor" || ext == ".bmp" || ext == ".pcc" || ext == ".dax") {
            fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing);
        }
    }
}

void print_report(double secs, std::uint64_t emulated_us, bool quiet) {
    std::printf("pipewell-soak: %ld games, %ld landings (%ld held against the rules), %ld frames in %.1f s "
                "(%.1f s of play on the emulated clock, %ld runs, %ld won to the end)\n",
                st.games_done, st.landings, st.landings_checked, st.frames, secs,
                static_cast<double>(emulated_us) / 1e6, st.runs, st.won_all);
    long closed = 0, bottom = 0;
    for (const LevelTally& t : st.levels) {
        closed += t.closed;
        bottom += t.bottom;
    }
    std::printf("levels won: %ld by a closed network, %ld by the bottom; %ld bonuses paid, %lld points; "
                "levels lost: %ld to a leak, %ld with the start column full; %ld games left with Escape "
                "(%ld at once)\n",
                closed, bottom, st.bonuses, st.bonus_points, st.lost_to_leaks, st.lost_to_full_start, st.escapes,
                st.escapes_at_once);
    if (quiet) return;
    std::printf("highest level reached:");
    for (int i = 0; i < 12; ++i) {
        const long n = st.reached[static_cast<std::size_t>(i)];
        if (n != 0) std::printf(" %d: %ld", i, n);
    }
    std::printf("\n%ld games began on a later level\n", st.games_jumped);
    std::printf("level  played  closed  bottom    lost  landings\n");
    for (int i = 0; i < 12; ++i) {
        const LevelTally& t = st.levels[static_cast<std::size_t>(i)];
        std::printf("%5d %7ld %7ld %7ld %7ld %9ld\n", i, t.played, t.closed, t.bottom, t.lost, t.landings);
    }
    const soak::PlayerStats& p = st.player;
    std::printf("pieces %ld: %ld paced by the rate check, %ld placed at random, %ld with a stray tap, %ld not "
                "dropped, %ld turns, %ld moves, %ld new plans on the way, %ld side tests asked of the game, %ld "
                "previews not read\n",
                p.pieces, p.rate_paced, p.planned_random, p.stray_taps, p.not_dropped, p.turns, p.moves, p.replans,
                p.side_checks, p.previews_unread);
}

}  // namespace

int main(int argc, char** argv) {
    long games = 100;
    unsigned seed = 1;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc) {
            games = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--later-levels") == 0 && i + 1 < argc) {
            st.later_share = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--escapes") == 0 && i + 1 < argc) {
            st.escape_share = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
        } else {
            std::fprintf(stderr, "usage: pipewell-soak [--games N] [--seed S] [--later-levels PERCENT] "
                                 "[--escapes PERCENT] [--quiet]\n");
            return 64;
        }
    }
    if (games < 1) games = 1;
    st.target = games;
    rng().seed(seed);

    const fs::path data = fs::current_path();
    g_data = data;
    if (!fs::exists(data / "screen.dax")) {
        std::fprintf(stderr, "pipewell-soak: no data files in %s\n", data.string().c_str());
        return 66;
    }
    std::string tmpl = (fs::temp_directory_path() / "pipewell-soak-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        std::perror("pipewell-soak: mkdtemp");
        return 70;
    }
    g_work = tmpl;
    // Whichever way the soak ends, the scratch copy goes with it.
    struct WorkGuard {
        ~WorkGuard() { remove_work(); }
    } guard;
    copy_data_files(data, g_work);
    fs::current_path(g_work);

    const auto t0 = std::chrono::steady_clock::now();
    std::uint64_t emulated_us = 0;
    for (;;) {
        // A run ends when the bot leaves at the intermission or in the middle of a level, or when it
        // has won all twelve levels.
        pc::VirtualClock clock;
        Bot bot;
        pc::BootOptions opt;
        opt.start_time = 1'000'000'000 + static_cast<std::int64_t>(seed) * 86'400 + st.runs * 3'600;
        pc::boot(&bot, clock, opt);
        pw::reset_everything();
        pw::frame_hook = on_frame;
        pw::game_hook = on_game;
        st.games_started = 0;
        st.phase = Phase::kIntermission;
        keys().clear();
        player().reset();
        player().new_run();
        keys().clear();
        ++st.runs;
        int status = 0;
        try {
            status = pw::main();
        } catch (const pc::ExitProgram& e) {
            status = e.status;
        }
        emulated_us += clock.now_us();
        const std::string& text = pc::text_screen();
        if (st.quitting) {
            if (status != 1 || text.find(std::string(56, '\n')) == std::string::npos) {
                std::fprintf(stderr, "pipewell-soak: leaving at the intermission gave status %d\n%s\n",
                             status, pc::cp437_to_utf8(text).c_str());
                return 1;
            }
            break;
        }
        const bool banner = text.find(std::string(56, '\n')) != std::string::npos;
        if (st.phase == Phase::kLeaving) {
            // Left with Escape: at once through the way out, or after the high-score screen.
            if ((status != 0 && status != 1) || !banner) {
                std::fprintf(stderr, "pipewell-soak: Escape during play gave status %d\n%s\n", status,
                             pc::cp437_to_utf8(text).c_str());
                return 1;
            }
            if (status == 1) ++st.escapes_at_once;
            end_of_game_tally();
            if (st.games_done >= st.target) break;
            continue;
        }
        // The program ended on its own: only the last level's end may do that.
        if (status != 0 || !banner || st.phase != Phase::kScores || pw::level != 11 || pw::end != 0) {
            std::fprintf(stderr, "pipewell-soak: a run ended with status %d during play\n%s\n", status,
                         pc::cp437_to_utf8(text).c_str());
            return 1;
        }
        end_of_game_tally();
        ++st.won_all;
        if (st.games_done >= st.target) break;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    remove_work();

    print_report(secs, emulated_us, quiet);
    return 0;
}
