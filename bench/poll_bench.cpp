// The whole game on the headless host, as the tests, the soak and the replay run it: what one
// emulated second costs at the intermission (the machine idles in a console read, the palette
// shimmering) and in play (a piece falling, hands off, the frame loop polling the clock). Every
// poll point of the machine is on this path, so this is the figure the machine's own bookkeeping
// shows in. Run from the folder holding the data files (make bench does).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "game/game.hpp"
#include "host/headless/headless_host.hpp"
#include "pc/pc.hpp"

namespace {

constexpr std::int64_t kTicks = 2000;  // about 110 emulated seconds

void run_game(benchmark::State& state, const std::string& keys) {
    const std::string text = keys + "at " + std::to_string(kTicks) + " quit\n";
    double emulated_s = 0;
    for (auto _ : state) {
        std::istringstream in(text);
        host::Script script = host::parse_script(in, "bench");
        host::HeadlessHost h(std::move(script.events));
        pw::reset_everything();
        const host::RunResult r = host::run_headless(h, &pw::main, 12345);
        benchmark::DoNotOptimize(r.status);
        emulated_s += static_cast<double>(r.end_us) * 1e-6;
    }
    // Host time per emulated second, and how many times faster than the real game.
    state.counters["emulated_s"] = benchmark::Counter(emulated_s);
    state.counters["x_real_time"] = benchmark::Counter(emulated_s, benchmark::Counter::kIsRate);
}

void BM_Intermission(benchmark::State& state) { run_game(state, ""); }
void BM_PlayHandsOff(benchmark::State& state) { run_game(state, "at 200 tap space\n"); }

BENCHMARK(BM_Intermission)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayHandsOff)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
