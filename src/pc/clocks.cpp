// The real-time clock of a window run: the host's steady clock, less the time spent paused, paces
// the machine's own emulated time.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "pc/pc.hpp"

namespace pc {

namespace {
using steady = std::chrono::steady_clock;
// The machine sleeps at most this long ahead of what it has drawn while the program is busy: a
// few wake-ups a frame at most, and whatever moves between ticks still moves smoothly.
constexpr std::uint64_t kStretchUs = 10000;
// Behind by more than this (a stall, a suspended process), the machine goes on at its normal
// pace from where it is instead of racing to catch up.
constexpr std::uint64_t kMaxLagUs = 50000;

std::int64_t steady_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now().time_since_epoch()).count();
}
}  // namespace

struct RealClock::Impl {
    // The host's clock as the machine sees it: `reading` at steady time `since`, going on at
    // `speed` (1: real time; a recording may be watched faster or slower), standing still while
    // paused. Read at every pace of the machine, written by the host's thread: under `m`.
    std::mutex m;
    std::int64_t since = steady_us();
    double reading = 0;
    double speed = 1;
    bool paused = false;

    std::mutex wake_m;
    std::condition_variable wake_cv;
    bool woken = false;

    double now_locked() const {
        return paused ? reading : reading + static_cast<double>(steady_us() - since) * speed;
    }
    std::uint64_t now() {
        std::lock_guard<std::mutex> lock(m);
        const double us = now_locked();
        return us > 0 ? static_cast<std::uint64_t>(us) : 0;
    }
    void rebase() {
        reading = now_locked();
        since = steady_us();
    }
};

RealClock::RealClock() : PacedClock(kStretchUs, kMaxLagUs), impl_(std::make_shared<Impl>()) {}

std::uint64_t RealClock::wall_us() { return impl_->now(); }

void RealClock::nap(std::uint64_t us) {
    Impl& c = *impl_;
    double speed = 1;
    {
        std::lock_guard<std::mutex> lock(c.m);
        speed = c.speed;
    }
    // `us` is on the host's clock as the machine sees it: at x8 it passes eight times as fast.
    const auto real = std::chrono::microseconds(static_cast<std::int64_t>(static_cast<double>(us) / speed));
    std::unique_lock<std::mutex> lk(c.wake_m);
    c.wake_cv.wait_for(lk, real, [&c] { return c.woken; });
    c.woken = false;
}

void RealClock::wake() {
    Impl& c = *impl_;
    {
        std::lock_guard<std::mutex> lk(c.wake_m);
        c.woken = true;
    }
    c.wake_cv.notify_one();
}

void RealClock::pause() {
    Impl& c = *impl_;
    std::lock_guard<std::mutex> lock(c.m);
    if (c.paused) return;
    c.rebase();
    c.paused = true;
}

void RealClock::resume() {
    Impl& c = *impl_;
    std::lock_guard<std::mutex> lock(c.m);
    if (!c.paused) return;
    c.since = steady_us();  // it goes on from the reading it stopped at
    c.paused = false;
}

void RealClock::set_speed(double factor) {
    Impl& c = *impl_;
    std::lock_guard<std::mutex> lock(c.m);
    c.rebase();
    c.speed = factor > 0 ? factor : 1;
}

}  // namespace pc
