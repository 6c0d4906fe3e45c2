// The PCX decoder on given picture files: the whole of drawing one onto the screen (open, one
// read of the body, decode) and the decoding of the body alone, each the best and the median
// of nine timed batches, and a hash of the decoded pixels so that a comparison with another
// decoder can check it got the same picture.
// Usage: pcx_bench FILE...   (run by bench/pcx_vs_pillow.py; figures only)
// Prints per file: FILE WHOLE_BEST WHOLE_MEDIAN BODY_BEST BODY_MEDIAN HASH (microseconds).
#include <algorithm>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "gfx/pcx.hpp"
#include "gfx/pcx_body.hpp"
#include "gfx/primitives.hpp"
#include "pc/pc.hpp"

namespace {

// On the thread's own CPU clock: on a busy machine the time the thread stands preempted is
// not the decoder's. The Pillow side is timed the same way.
double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <typename F>
double seconds_each(int n, F&& f) {
    const double t0 = cpu_seconds();
    for (int i = 0; i < n; ++i) f();
    return (cpu_seconds() - t0) / n;
}

// Best and median seconds of nine batches of about 20 ms each.
template <typename F>
std::pair<double, double> best_and_median(F&& f) {
    const double once = seconds_each(3, f);
    const int per_batch = std::max(1, static_cast<int>(0.02 / std::max(once, 1e-7)));
    std::vector<double> t;
    for (int k = 0; k < 9; ++k) t.push_back(seconds_each(per_batch, f));
    std::sort(t.begin(), t.end());
    return {t.front(), t[t.size() / 2]};
}

std::vector<pw::uchar> slurp(const char* file) {
    std::vector<pw::uchar> bytes;
    if (std::FILE* f = std::fopen(file, "rb")) {
        pw::uchar buf[4096];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + got);
        std::fclose(f);
    }
    return bytes;
}

std::uint64_t fnv1a(const std::uint8_t* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    pc::boot_for_test();
    pw::_setcon(0x13);
    for (int a = 1; a < argc; ++a) {
        const char* file = argv[a];
        if (std::FILE* f = std::fopen(file, "rb")) {
            std::fclose(f);
        } else {
            std::printf("%s cannot be read\n", file);
            continue;
        }
        std::fill(pc::vram(), pc::vram() + pc::kVideoBytes, 0);
        pw::pcx_to_screen(file, 0);
        const std::int64_t w = std::int64_t{pw::_pcx.xmax} - pw::_pcx.xmin + 1;
        const std::int64_t h = std::int64_t{pw::_pcx.ymax} - pw::_pcx.ymin + 1;
        const std::size_t n = w > 0 && h > 0 && w * h <= static_cast<std::int64_t>(pc::kShownBytes) ? static_cast<std::size_t>(w * h) : 0;
        const std::uint64_t hash = fnv1a(pc::vram(), n);
        const auto whole = best_and_median([file] { pw::pcx_to_screen(file, 0); });
        const std::vector<pw::uchar> bytes = slurp(file);
        const std::size_t body = bytes.size() > 128 + 769 ? bytes.size() - 128 - 769 : 0;
        const auto alone = best_and_median([&bytes, body] {
            pw::gfx::decode_pcx_body(bytes.data() + 128, body, pc::vram(), pc::kShownBytes, false);
        });
        std::printf("%s %.3f %.3f %.3f %.3f %016llx\n", file, whole.first * 1e6, whole.second * 1e6, alone.first * 1e6,
                    alone.second * 1e6, static_cast<unsigned long long>(hash));
        std::fflush(stdout);
    }
    return 0;
}
