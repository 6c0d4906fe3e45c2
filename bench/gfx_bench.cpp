// How fast the screen is drawn: the screen-to-screen copy against a plain block move, tiles in
// the two modes the game draws them with, the well's background fill, and the PCX decoder
// against a plain copy of the bytes it produces.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/gfx/pcx_files.hpp"
#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "pc/pc.hpp"

namespace {

void fresh_screen() {
    pc::boot_for_test();
    pw::_setcon(0x13);
    const pwfiles::Bytes pic = pwfiles::screen_picture();
    std::memcpy(pc::vram(), pic.data(), pic.size());
}

// Seconds per call of `f`, over `n` calls.
template <typename F>
double seconds_each(int n, F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    return d.count() / n;
}

void BM_CopyImageScreenDown(benchmark::State& state) {
    fresh_screen();
    for (auto _ : state) {
        pw::_copyimage(0, 0, 319, 198, 0, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 199 * 320);
    const auto copy = [] { pw::_copyimage(0, 0, 319, 198, 0, 1); benchmark::ClobberMemory(); };
    const auto move = [] { std::memmove(pc::vram() + 320, pc::vram(), 199 * 320); benchmark::ClobberMemory(); };
    const double t_copy = seconds_each(2000, copy);
    const double t_move = seconds_each(2000, move);
    state.counters["vs_memmove"] = t_copy / t_move;
}
BENCHMARK(BM_CopyImageScreenDown);

// The best of five timings of `f` (seconds per call, over n calls), taken in turns with those
// of `g`, and the ratio of the two: the figure asked of a row-by-row copy is at most 1.2 times
// the plain block moves of the same bytes.
template <typename F, typename G>
double ratio_of_best(int n, F&& f, G&& g) {
    double best_f = 1e9, best_g = 1e9;
    for (int k = 0; k < 5; ++k) {
        best_f = std::min(best_f, seconds_each(n, f));
        best_g = std::min(best_g, seconds_each(n, g));
    }
    return best_f / best_g;
}

// The well's sink: the stack region of a tall stack (seven cells, 126 rows of 140 bytes) moved
// down one row, the freed top row filled with the well colour.
// The plain moves get their width at run time, as the primitives do, so that both go through
// the library's block moves.
constexpr int kSinkTop = 49, kSinkBottom = 174;
volatile std::size_t g_well_w = 140, g_tile_w = 20;
void sink() {
    pw::_copyimage(100, kSinkTop, 239, kSinkBottom, 100, kSinkTop + 1);
    pw::_hline(100, 239, kSinkTop, 1);
}
void sink_by_memmove() {
    std::uint8_t* v = pc::vram();
    const std::size_t w = g_well_w;
    for (int y = kSinkBottom; y >= kSinkTop; --y) std::memmove(v + (y + 1) * 320 + 100, v + y * 320 + 100, w);
    std::memset(v + kSinkTop * 320 + 100, 1, w);
}

void BM_WellSink(benchmark::State& state) {
    fresh_screen();
    for (auto _ : state) {
        sink();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 127 * 140);
    state.counters["vs_memmove"] = ratio_of_best(4000, [] { sink(); benchmark::ClobberMemory(); },
                                                 [] { sink_by_memmove(); benchmark::ClobberMemory(); });
}
BENCHMARK(BM_WellSink);

// The other row-by-row copies against plain block moves of the same rows: a tile drawn, the
// same rectangle taken back, the well's background filled.
void BM_RowCopiesVsBlockMoves(benchmark::State& state) {
    fresh_screen();
    static pw::uchar tile[4 + 20 * 18];
    static pw::uchar taken[4 + 20 * 18];
    pw::set_record_size(tile, 20, 18);
    for (int i = 0; i < 360; ++i) tile[4 + i] = static_cast<pw::uchar>(40 + i % 30);
    const auto put = [] { pw::_putimage(200, 18, tile, pw::kOpCopy); benchmark::ClobberMemory(); };
    const auto put_rows = [] {
        const std::size_t w = g_tile_w;
        for (std::size_t r = 0; r < 18; ++r) std::memcpy(pc::vram() + (18 + r) * 320 + 200, tile + 4 + r * w, w);
        benchmark::ClobberMemory();
    };
    const auto get = [] { pw::_getimage(200, 18, 219, 35, taken); benchmark::ClobberMemory(); };
    const auto get_rows = [] {
        pw::set_record_size(taken, 20, 18);
        const std::size_t w = g_tile_w;
        for (std::size_t r = 0; r < 18; ++r) std::memcpy(taken + 4 + r * w, pc::vram() + (18 + r) * 320 + 200, w);
        benchmark::ClobberMemory();
    };
    const auto bar = [] { pw::_bar(100, 0, 239, 189, 1); benchmark::ClobberMemory(); };
    const auto bar_rows = [] {
        const std::size_t w = g_well_w;
        for (int r = 0; r < 190; ++r) std::memset(pc::vram() + r * 320 + 100, 1, w);
        benchmark::ClobberMemory();
    };
    for (auto _ : state) put();
    state.counters["putimage_vs_memcpy"] = ratio_of_best(40000, put, put_rows);
    state.counters["getimage_vs_memcpy"] = ratio_of_best(40000, get, get_rows);
    state.counters["bar_vs_memset"] = ratio_of_best(4000, bar, bar_rows);
}
BENCHMARK(BM_RowCopiesVsBlockMoves);

void BM_MemmoveScreenDown(benchmark::State& state) {
    fresh_screen();
    for (auto _ : state) {
        std::memmove(pc::vram() + 320, pc::vram(), 199 * 320);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 199 * 320);
}
BENCHMARK(BM_MemmoveScreenDown);

void BM_PutImageTile(benchmark::State& state) {
    fresh_screen();
    pw::uchar tile[364];
    pw::set_record_size(tile, 20, 18);
    for (int i = 0; i < 360; ++i) tile[4 + i] = static_cast<pw::uchar>(i % 5 == 0 ? 0 : 40 + i % 30);
    const auto op = static_cast<pw::sint>(state.range(0));
    for (auto _ : state) {
        pw::_putimage(200, 18, tile, op);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(op == pw::kOpCopy ? "copy" : "transparent");
}
BENCHMARK(BM_PutImageTile)->Arg(pw::kOpCopy)->Arg(pw::kOpTransparent);

void BM_BarWell(benchmark::State& state) {
    fresh_screen();
    for (auto _ : state) {
        pw::_bar(100, 0, 239, 189, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 140 * 190);
}
BENCHMARK(BM_BarWell);

// The whole of a level background: open the file, one read of the body, decode into the screen.
void BM_PcxDecodeScreen(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pipewell-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "scrback1.vor").string();
    const pwfiles::Bytes pic = pwfiles::screen_picture();
    const pwfiles::Bytes pcx = pwfiles::pcx_file(pwfiles::rle(pic), 0, 0, 319, 199);
    if (!pwfiles::write_file(file, pcx)) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    fresh_screen();
    for (auto _ : state) {
        pw::pcx_to_screen(file.c_str(), 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 64000);
    if (std::memcmp(pc::vram(), pic.data(), pic.size()) != 0) state.SkipWithError("decoded wrong");
    std::vector<pw::uchar> flat(pic);
    const double t_decode = seconds_each(200, [&] { pw::pcx_to_screen(file.c_str(), 0); benchmark::ClobberMemory(); });
    const double t_copy = seconds_each(20000, [&] { std::memcpy(pc::vram(), flat.data(), 64000); benchmark::ClobberMemory(); });
    state.counters["decode_MBps"] = 64000.0 / t_decode / 1e6;
    state.counters["memcpy_MBps"] = 64000.0 / t_copy / 1e6;
    state.counters["vs_memcpy"] = t_decode / t_copy;
    state.counters["body_bytes"] = static_cast<double>(pcx.size() - 897);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PcxDecodeScreen);

}  // namespace

BENCHMARK_MAIN();
