// The real-time clock of a window run: the host's steady clock, less the time spent paused, paces
// the machine's own emulated time.
#include <atomic>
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
    // `origin` is the steady time at which the clock read zero (moved on by every pause), `frozen`
    // the reading while paused, -1 while running. Only pause() and resume() write them, under `m`.
    std::mutex m;
    std::atomic<std::int64_t> origin{steady_us()};
    std::atomic<std::int64_t> frozen{-1};

    std::mutex wake_m;
    std::condition_variable wake_cv;
    bool woken = false;

    std::uint64_t now() const {
        const std::int64_t f = frozen.load(std::memory_order_acquire);
        const std::int64_t us = f >= 0 ? f : steady_us() - origin.load(std::memory_order_acquire);
        return us > 0 ? static_cast<std::uint64_t>(us) : 0;
    }
};

RealClock::RealClock() : PacedClock(kStretchUs, kMaxLagUs), impl_(std::make_shared<Impl>()) {}

std::uint64_t RealClock::wall_us() { return impl_->now(); }

void RealClock::nap(std::uint64_t us) {
    Impl& c = *impl_;
    std::unique_lock<std::mutex> lk(c.wake_m);
    c.wake_cv.wait_for(lk, std::chrono::microseconds(us), [&c] { return c.woken; });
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
    if (c.frozen.load(std::memory_order_relaxed) >= 0) return;
    c.frozen.store(static_cast<std::int64_t>(c.now()), std::memory_order_release);
}

void RealClock::resume() {
    Impl& c = *impl_;
    std::lock_guard<std::mutex> lock(c.m);
    const std::int64_t f = c.frozen.load(std::memory_order_relaxed);
    if (f < 0) return;
    // The new origin makes the running clock go on from the frozen reading.
    c.origin.store(steady_us() - f, std::memory_order_release);
    c.frozen.store(-1, std::memory_order_release);
}

}  // namespace pc
