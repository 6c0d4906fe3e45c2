// One landing in a nearly full well: the write into the board, the sink of the whole stack, the
// landing check, the counters, the water rise and the scan. A frame of the game loop must stay
// far below one tick (54.9 ms) even with the stack at its tallest.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/game.hpp"
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "pc/pc.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace {

using pw::sint;
using pw::uchar;

struct Saved {
    uchar board[9][9];
    uchar brdhigh[7];
    sint high, surface, wthighy;
    pw::slong score, hiscore;
    std::vector<uchar> screen;
};

// Seven columns of seven crosses on the bottom row's pipes, the water in the top band of row 4.
Saved set_up() {
    pc::boot_for_test();
    pw::reset_everything();
    pc::bios_set_mode(0x13);
    for (int k = 0; k < 16; ++k) {
        pw::set_record_size(pw::block[0][k], 20, 18);
        std::memset(pw::block[0][k] + 4, 30 + 8 * k, 360);
    }
    pw::set_record_size(pw::out, 20, 18);
    std::memset(pw::out + 4, 200, 360);
    for (auto& g : pw::font) std::memset(g, 0x5A, sizeof g);
    std::memset(pc::vram(), 1, 64000);

    std::memset(pw::board, 0, sizeof pw::board);
    for (int r = 0; r < 9; ++r) pw::board[0][r] = pw::board[8][r] = pw::kWall;
    pw::surface = 175;
    for (int c = 0; c < 7; ++c) {
        pw::board[c + 1][0] = 2;
        for (int r = 1; r < 7; ++r) pw::board[c + 1][r] = 15;
        pw::brdhigh[c] = 7;
        for (int r = 0; r < 7; ++r)
            pw::_putimage(static_cast<sint>(100 + 20 * c), static_cast<sint>(pw::surface - 18 * (r + 1)),
                          pw::block[0][pw::board[c + 1][r] - 1], pw::kOpCopy);
    }
    pw::high = 7;
    pw::wthighy = 90;
    pw::wppl = 90;
    pw::score = 5000;
    pw::hiscore = 4000;
    pw::dnvel(9);
    pw::hiscoredp(100);
    pw::scoredp(100);

    Saved s{};
    std::memcpy(s.board, pw::board, sizeof s.board);
    std::memcpy(s.brdhigh, pw::brdhigh, sizeof s.brdhigh);
    s.high = pw::high;
    s.surface = pw::surface;
    s.wthighy = pw::wthighy;
    s.score = pw::score;
    s.hiscore = pw::hiscore;
    s.screen.assign(pc::vram(), pc::vram() + 64000);
    return s;
}

void restore(const Saved& s, bool dropped) {
    std::memcpy(pw::board, s.board, sizeof s.board);
    std::memcpy(pw::brdhigh, s.brdhigh, sizeof s.brdhigh);
    pw::high = s.high;
    pw::surface = s.surface;
    pw::wthighy = s.wthighy;
    pw::score = s.score;
    pw::hiscore = s.hiscore;
    std::memcpy(pc::vram(), s.screen.data(), 64000);
    // A vertical pipe one step above the top of column 3.
    pw::blnum = 1;
    pw::x = 3;
    pw::y = static_cast<sint>(pw::surface - 18 * 8 - 1);
    pw::dn = dropped ? 1 : 0;
    pw::_putimage(160, pw::y, pw::block[0][1], pw::kOpCopy);
}

void landing(benchmark::State& state, bool dropped) {
    const Saved saved = set_up();
    for (auto _ : state) {
        state.PauseTiming();
        restore(saved, dropped);
        state.ResumeTiming();
        const sint verdict = pw::down(1);
        benchmark::DoNotOptimize(verdict);
        if (verdict != 0 || pw::brdhigh[3] != 8) {
            state.SkipWithError("the landing did not go as set up");
            break;
        }
    }
}

void BM_Landing(benchmark::State& state) { landing(state, false); }
void BM_DroppedLanding(benchmark::State& state) { landing(state, true); }

}  // namespace

BENCHMARK(BM_Landing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DroppedLanding)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
