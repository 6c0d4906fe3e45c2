// How fast the screen is drawn: the screen-to-screen copy against a plain block move, tiles in
// the two modes the game draws them with, the well's background fill, and the PCX decoder
// against a plain copy of the bytes it produces.
#include <benchmark/benchmark.h>

#include <unistd.h>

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
