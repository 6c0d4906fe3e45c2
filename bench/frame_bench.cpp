// A frame on its way to the window: our DAC table and conversion against SDL's own blit from an
// 8-bit paletted surface to a 32-bit one, on the same frame with the palette changed every frame
// (the water and the background ramp turn the palette over all the time); and the whole way to a
// window's rectangle on the CPU, our sharp scaler against SDL's blit followed by its stretch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "host/frame.hpp"
#include "host/scaler.hpp"

#if __has_include(<SDL.h>)
#include <SDL.h>
#define PW_BENCH_SDL 1
#endif

namespace {

struct TestFrame {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(pc::kShownBytes);
    std::vector<std::uint8_t> dac = std::vector<std::uint8_t>(768);
    TestFrame() {
        std::uint32_t x = 12345;
        for (auto& p : pixels) {
            x = x * 1103515245u + 12345u;
            p = static_cast<std::uint8_t>(x >> 16);
        }
        for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<std::uint8_t>((i * 7) % 64);
    }
    void turn_palette(std::size_t n) { dac[(n * 3) % dac.size()] = static_cast<std::uint8_t>(n % 64); }
};

class Ours {
public:
    void frame(TestFrame& f, std::size_t n) {
        f.turn_palette(n);
        host::convert_frame(f.pixels.data(), host::make_colour_table(f.dac.data()), out_.data(), 320 * 4);
        benchmark::DoNotOptimize(out_.data());
        benchmark::ClobberMemory();
    }
private:
    std::vector<std::uint32_t> out_ = std::vector<std::uint32_t>(pc::kShownBytes);
};

void BM_OurConversion(benchmark::State& state) {
    TestFrame f;
    Ours ours;
    std::size_t n = 0;
    for (auto _ : state) ours.frame(f, n++);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pc::kShownBytes));
}
BENCHMARK(BM_OurConversion);

// The window's rectangle at a few sizes: 960 x 720 as the window opens (rows blended at the
// seams, columns copied), 1440 x 1080 (a full-HD screen: both ways blended), 1920 x 1440.
void BM_SharpScale(benchmark::State& state) {
    TestFrame f;
    const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
    const int k = std::max(1, std::min(w / 320, h / 200));
    host::Scaler scaler;
    scaler.configure(w, h, k, k, true);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::size_t n = 0;
    for (auto _ : state) {
        f.turn_palette(n++);
        scaler.scale(f.pixels.data(), host::make_colour_table(f.dac.data()), out.data(), static_cast<std::size_t>(w) * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * w * h);
}
BENCHMARK(BM_SharpScale)->Arg(960)->Arg(1440)->Arg(1920);

#ifdef PW_BENCH_SDL
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// SDL's way: the palette into the surface, then the blit does its own table and conversion.
class SdlWay {
public:
    bool ok() const { return src_ && dst_; }
    explicit SdlWay(const TestFrame& f)
        : src_(SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8)),
          dst_(SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, SDL_PIXELFORMAT_ARGB8888)) {
        if (!ok()) return;
        for (int y = 0; y < 200; ++y)
            std::memcpy(static_cast<std::uint8_t*>(src_->pixels) + y * src_->pitch, f.pixels.data() + y * 320, 320);
    }
    void frame(TestFrame& f, std::size_t n) {
        f.turn_palette(n);
        for (std::size_t i = 0; i < 256; ++i)
            colours_[i] = SDL_Color{host::dac_to_8bit(f.dac[i * 3]), host::dac_to_8bit(f.dac[i * 3 + 1]),
                                    host::dac_to_8bit(f.dac[i * 3 + 2]), 255};
        SDL_SetPaletteColors(src_->format->palette, colours_, 0, 256);
        SDL_BlitSurface(src_.get(), nullptr, dst_.get(), nullptr);
        benchmark::DoNotOptimize(dst_->pixels);
        benchmark::ClobberMemory();
    }
    SDL_Surface* converted() const { return dst_.get(); }

private:
    std::unique_ptr<SDL_Surface, SurfaceDeleter> src_, dst_;
    SDL_Color colours_[256];
};

void BM_SdlBlit(benchmark::State& state) {
    TestFrame f;
    SdlWay sdl(f);
    if (!sdl.ok()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::size_t n = 0;
    for (auto _ : state) sdl.frame(f, n++);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pc::kShownBytes));
}
BENCHMARK(BM_SdlBlit);

// Both ways in turn on the same frame; sdl_over_ours above 1 means ours is the faster.
void BM_OursAgainstSdl(benchmark::State& state) {
    TestFrame f;
    Ours ours;
    SdlWay sdl(f);
    if (!sdl.ok()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    using clock = std::chrono::steady_clock;
    clock::duration t_ours{}, t_sdl{};
    std::size_t n = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (int i = 0; i < 16; ++i) ours.frame(f, n++);
        const auto t1 = clock::now();
        for (int i = 0; i < 16; ++i) sdl.frame(f, n++);
        const auto t2 = clock::now();
        t_ours += t1 - t0;
        t_sdl += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations()) * 16;
    state.counters["ours_us"] = std::chrono::duration<double, std::micro>(t_ours).count() / frames;
    state.counters["sdl_us"] = std::chrono::duration<double, std::micro>(t_sdl).count() / frames;
    state.counters["sdl_over_ours"] = t_ours.count() > 0 ? static_cast<double>(t_sdl.count()) / static_cast<double>(t_ours.count()) : 0;
}
BENCHMARK(BM_OursAgainstSdl);

// SDL's CPU way to a 960 x 720 picture: the paletted blit, then its (hard-pixel) stretch. Ours
// does the same work in one pass and smooths the seams as well.
void BM_SdlBlitThenStretch(benchmark::State& state) {
    TestFrame f;
    SdlWay sdl(f);
    std::unique_ptr<SDL_Surface, SurfaceDeleter> big(SDL_CreateRGBSurfaceWithFormat(0, 960, 720, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!sdl.ok() || !big) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::size_t n = 0;
    for (auto _ : state) {
        sdl.frame(f, n++);
        SDL_BlitScaled(sdl.converted(), nullptr, big.get(), nullptr);
        benchmark::DoNotOptimize(big->pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 960 * 720);
}
BENCHMARK(BM_SdlBlitThenStretch);
#endif

}  // namespace

BENCHMARK_MAIN();
