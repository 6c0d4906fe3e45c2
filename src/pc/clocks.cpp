// The real-time clock of a window run: the host's steady clock, less the time spent paused.
#include <chrono>
#include <mutex>
#include <thread>

#include "pc/pc.hpp"

namespace pc {

namespace {
using steady = std::chrono::steady_clock;
// A target further behind than this is given up: after a stall the machine goes on at its
// normal speed instead of racing to catch up.
constexpr std::uint64_t kMaxLagUs = 5000;
// The machine rests in naps of at least this much: a few polls run back to back, then one sleep,
// which keeps the host's wake-ups (and so its load) low at the same average speed.
constexpr std::uint64_t kNapUs = 1000;
}  // namespace

struct RealClock::Impl {
    std::mutex m;
    steady::time_point start = steady::now();
    steady::duration paused_total{0};
    steady::time_point paused_at{};
    bool paused = false;
    std::uint64_t target = 0;  // game thread only

    std::uint64_t now() {
        std::lock_guard<std::mutex> lock(m);
        const steady::time_point t = paused ? paused_at : steady::now();
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(t - start - paused_total).count();
        return us > 0 ? static_cast<std::uint64_t>(us) : 0;
    }
};

RealClock::RealClock() : impl_(std::make_shared<Impl>()) {}

std::uint64_t RealClock::now_us() { return impl_->now(); }

void RealClock::rest(std::uint64_t us) {
    Impl& c = *impl_;
    const std::uint64_t now = c.now();
    c.target += us;
    if (c.target + kMaxLagUs < now) c.target = now;
    // Only a stopped clock lets the target run further ahead than a nap; keep it within reach.
    if (c.target > now + kNapUs + us) c.target = now + kNapUs + us;
    if (c.target >= now + kNapUs) std::this_thread::sleep_for(std::chrono::microseconds(c.target - now));
}

void RealClock::pause() {
    Impl& c = *impl_;
    std::lock_guard<std::mutex> lock(c.m);
    if (c.paused) return;
    c.paused = true;
    c.paused_at = steady::now();
}

void RealClock::resume() {
    Impl& c = *impl_;
    std::lock_guard<std::mutex> lock(c.m);
    if (!c.paused) return;
    c.paused_total += steady::now() - c.paused_at;
    c.paused = false;
}

}  // namespace pc
