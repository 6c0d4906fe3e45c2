// pipewell-soak: a bot plays whole games headless on the virtual clock, pressing random keys, and
// after every frame of the game loop the well is checked for states a game must never reach.
//
//   pipewell-soak [--games N] [--seed S] [--quiet]
//
// Run it in a folder that holds the data files; the games themselves run in a scratch copy, so
// the folder's "score.dat" is left alone.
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
#include "platform/multikey.hpp"
#include "well/board.hpp"

namespace fs = std::filesystem;

namespace {

struct Stats {
    long games_started = 0;
    long games_done = 0;
    long landings = 0;
    long frames = 0;
    long runs = 0;
    long won_all = 0;
    std::vector<long> reached = std::vector<long>(12, 0);  // games whose highest level was i
    int game_level = 0;
    int last_surface = -1;
    long target = 0;
    bool quitting = false;
};
Stats st;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr,
                 "pipewell-soak: FAILED after %ld games, %ld landings: %s\n"
                 "  level %d x %d y %d surface %d high %d wthighy %d brdhigh %d %d %d %d %d %d %d\n",
                 st.games_done, st.landings, what, pw::level, pw::x, pw::y, pw::surface, pw::high,
                 pw::wthighy, pw::brdhigh[0], pw::brdhigh[1], pw::brdhigh[2], pw::brdhigh[3],
                 pw::brdhigh[4], pw::brdhigh[5], pw::brdhigh[6]);
    std::exit(2);
}

void check_well() {
    if (pw::x < 0 || pw::x > 6) fail("the piece left the well");
    if (pw::surface > pw::kBottom) fail("the floor line passed the bottom");
    if (pw::level < 0 || pw::level > 11) fail("a level outside 0 to 11 is played");
    for (int c = 0; c < 7; ++c) {
        if (pw::brdhigh[c] > 9) fail("a column is higher than the board");
    }
    for (int r = 0; r < 9; ++r) {
        if (pw::board[0][r] != pw::kWall || pw::board[8][r] != pw::kWall) fail("a wall of the board is broken");
        for (int c = 1; c <= 7; ++c) {
            const pw::uchar v = pw::board[c][r];
            if (!(v <= 16 || v == pw::kMarker)) fail("a cell holds no known code");
        }
    }
}

void on_frame() {
    ++st.frames;
    if (pw::surface != st.last_surface) {
        // The floor line only moves at a landing (or at a level's start, caught below).
        if (st.last_surface >= 0 && pw::surface == st.last_surface + 1) {
            ++st.landings;
        }
        st.last_surface = pw::surface;
    }
    if (pw::level > st.game_level) st.game_level = pw::level;
    check_well();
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
    st.last_surface = -1;
    ++st.games_started;
    if (st.games_done >= st.target) {
        st.quitting = true;
    }
}

// Random but well-formed key strokes: every press is released again, Escape only to leave.
class Bot final : public pc::Host {
public:
    explicit Bot(unsigned seed) : rng_(seed) {}
    void on_idle_poll(pc::Machine& m) override {
        if (st.quitting) {
            if (!esc_) {
                release_held(m);
                m.push_key_byte(pw::kKeyEsc, 27);
                esc_ = true;
            }
            return;
        }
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
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    void release_held(pc::Machine& m) {
        if (held_ != 0) m.push_key_byte(static_cast<std::uint8_t>(held_ | 0x80));
        held_ = 0;
    }
    void press_random(pc::Machine& m) {
        struct Key { std::uint8_t scan, ch; int weight; };
        static const Key keys[] = {
            {pw::kKeyDown, 0, 30}, {pw::kKeyLeft, 0, 20}, {pw::kKeyRight, 0, 20}, {pw::kKeyUp, 0, 20},
            {0x1E, 'a', 2}, {0x30, 'b', 1}, {0x2E, 'C', 1}, {0x02, '1', 1}, {0x39, ' ', 1},
            {0x0E, 8, 1}, {0x1C, 13, 2}, {0x0F, 9, 1},
        };
        int total = 0;
        for (const Key& k : keys) total += k.weight;
        int r = pick(0, total - 1);
        for (const Key& k : keys) {
            if (r < k.weight) {
                m.push_key_byte(k.scan, k.ch);
                held_ = k.scan;
                return;
            }
            r -= k.weight;
        }
    }
    std::mt19937 rng_;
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
        } else if (std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
        } else {
            std::fprintf(stderr, "usage: pipewell-soak [--games N] [--seed S] [--quiet]\n");
            return 64;
        }
    }
    if (games < 1) games = 1;
    st.target = games;

    const fs::path data = fs::current_path();
    if (!fs::exists(data / "screen.dax")) {
        std::fprintf(stderr, "pipewell-soak: no data files in %s\n", data.string().c_str());
        return 66;
    }
    std::string tmpl = (fs::temp_directory_path() / "pipewell-soak-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        std::perror("pipewell-soak: mkdtemp");
        return 70;
    }
    const fs::path work = tmpl;
    copy_data_files(data, work);
    fs::current_path(work);

    const auto t0 = std::chrono::steady_clock::now();
    std::uint64_t emulated_us = 0;
    for (;;) {
        // A run ends when the bot leaves at the intermission, or when it has won all twelve levels.
        pc::VirtualClock clock;
        Bot bot(seed + static_cast<unsigned>(st.runs) * 7919u);
        pc::BootOptions opt;
        opt.start_time = 1'000'000'000 + static_cast<std::int64_t>(seed) * 86'400 + st.runs * 3'600;
        pc::boot(&bot, clock, opt);
        pw::reset_everything();
        pw::frame_hook = on_frame;
        pw::game_hook = on_game;
        st.games_started = 0;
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
        // The program ended on its own: only the last level's end may do that.
        if (status != 0) {
            std::fprintf(stderr, "pipewell-soak: a run ended with status %d during play\n%s\n", status,
                         pc::cp437_to_utf8(text).c_str());
            return 1;
        }
        end_of_game_tally();
        ++st.won_all;
        if (st.games_done >= st.target) break;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    fs::current_path(data);
    std::error_code ec;
    fs::remove_all(work, ec);

    std::printf("pipewell-soak: %ld games, %ld landings, %ld frames in %.1f s (%.1f s of play on the "
                "emulated clock, %ld runs, %ld won to the end)\n",
                st.games_done, st.landings, st.frames, secs, static_cast<double>(emulated_us) / 1e6,
                st.runs, st.won_all);
    if (!quiet) {
        std::printf("highest level reached:");
        for (int i = 0; i < 12; ++i) {
            if (st.reached[static_cast<std::size_t>(i)] != 0) std::printf(" %d: %ld", i, st.reached[static_cast<std::size_t>(i)]);
        }
        std::printf("\n");
    }
    return 0;
}
