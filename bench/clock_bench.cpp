// The machine on the real clock while the program waits: how late each tick reaches the program
// (its handler runs) on the host's clock after the moment it is due, and how often the game
// thread wakes up to get there. The machine's own time is exact by construction; what is
// measured here is how closely the pacing follows the host's clock. Four ways of waiting: a timed wait (sleep), a console read (getch), the name entry's
// peek-and-clock loop and play's bare clock loop. Figures only; nothing here fails.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pc/pc.hpp"

namespace {

std::vector<std::int64_t> g_late_us;  // per tick: delivered minus due
std::uint64_t g_tick = 0;
pc::isr_t g_bios08 = nullptr;
std::uint64_t g_key_after = 0;  // ticks after which the handler types a key, 0: never

std::int64_t g_wall0 = 0;  // the host's clock at boot, in microseconds

std::int64_t wall_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void timed_tick() {
    ++g_tick;
    const std::int64_t now = wall_us() - g_wall0;
    g_late_us.push_back(now - static_cast<std::int64_t>(pc::tick_start_us(g_tick)));
    if (g_key_after != 0 && g_tick == g_key_after) {
        pc::machine().push_key_byte(0x1C);
        pc::machine().push_key_byte(0x9C);
    }
    g_bios08();
}

// Voluntary context switches of the calling thread: one for every time it went to sleep.
long sleeps_so_far() {
    std::ifstream f("/proc/thread-self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
    return -1;
}

double thread_cpu_s() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void run(const char* name, std::uint64_t ticks, void (*wait)(std::uint64_t ticks)) {
    pc::RealClock clock;
    pc::boot(nullptr, clock);
    g_wall0 = wall_us();
    g_late_us.clear();
    g_tick = 0;
    g_key_after = 0;
    g_bios08 = pc::getvect(8);
    pc::setvect(8, timed_tick);
    const long s0 = sleeps_so_far();
    const double c0 = thread_cpu_s();
    const std::uint64_t t0 = pc::machine().now_us();
    wait(ticks);
    const double secs = static_cast<double>(pc::machine().now_us() - t0) * 1e-6;
    const double cpu = thread_cpu_s() - c0;
    const long sleeps = sleeps_so_far() - s0;
    std::vector<std::int64_t> late = g_late_us;
    std::sort(late.begin(), late.end());
    const auto at = [&late](double q) { return late.empty() ? 0 : late[static_cast<std::size_t>(q * static_cast<double>(late.size() - 1))]; };
    const auto within = [&late](std::int64_t lo, std::int64_t hi) {
        return late.empty() ? 0.0 : 100.0 * static_cast<double>(std::count_if(late.begin(), late.end(), [=](std::int64_t v) { return v >= lo && v <= hi; })) / static_cast<double>(late.size());
    };
    std::printf("%-22s %4zu ticks  late us: min %5lld median %5lld p99 %5lld max %5lld  within 1 ms: %5.1f %%  "
                "wake-ups/s %6.1f  cpu %5.2f %%\n",
                name, late.size(), static_cast<long long>(at(0)), static_cast<long long>(at(0.5)),
                static_cast<long long>(at(0.99)), static_cast<long long>(at(1)),
                within(-1000, 1000),
                secs > 0 ? static_cast<double>(sleeps) / secs : 0.0, secs > 0 ? 100.0 * cpu / secs : 0.0);
    std::fflush(stdout);
    pc::boot_for_test();
}

}  // namespace

int main() {
    const char* env = std::getenv("PW_CLOCK_BENCH_TICKS");
    const std::uint64_t n = env != nullptr && std::atoi(env) > 0 ? static_cast<std::uint64_t>(std::atoi(env)) : 90;
    std::printf("real clock, %llu ticks a way of waiting (PW_CLOCK_BENCH_TICKS)\n", static_cast<unsigned long long>(n));
    run("sleep (timed wait)", n, [](std::uint64_t t) {
        // Whole seconds, as the game waits; the last tick may fall a little short of t.
        pc::sleep(static_cast<unsigned>((t * 65536 + pc::kPitHz - 1) / pc::kPitHz));
    });
    run("getch (console read)", n, [](std::uint64_t t) {
        g_key_after = t;
        (void)pc::getch();
    });
    run("peek + clock (name)", n, [](std::uint64_t t) {
        while (g_tick < t) {
            if (pc::bioskey(1) != 0) (void)pc::bioskey(0);
            (void)pc::clock();
        }
    });
    run("clock (play)", n / 3 + 1, [](std::uint64_t t) {
        while (g_tick < t) (void)pc::clock();
    });
    return 0;
}
