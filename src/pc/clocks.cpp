// The real-time clock of a window run: the host's steady clock, less the time spent paused.
#include <atomic>
#include <chrono>
#include <condition_variable>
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

std::int64_t steady_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now().time_since_epoch()).count();
}
}  // namespace

struct RealClock::Impl {
    // The clock is read at every poll point, so reading takes no lock: `origin` is the steady
    // time at which the clock read zero (moved on by every pause), `frozen` the reading while
    // paused, -1 while running. Only pause() and resume() write them, under `m`.
    std::mutex m;
    std::atomic<std::int64_t> origin{steady_us()};
    std::atomic<std::int64_t> frozen{-1};
    std::uint64_t target = 0;  // game thread only

    std::mutex wake_m;
    std::condition_variable wake_cv;
    bool woken = false;

    std::uint64_t now() const {
        const std::int64_t f = frozen.load(std::memory_order_acquire);
        const std::int64_t us = f >= 0 ? f : steady_us() - origin.load(std::memory_order_acquire);
        return us > 0 ? static_cast<std::uint64_t>(us) : 0;
    }

    // Sleeps `us`, or less when the host wakes the machine.
    void nap(std::uint64_t us) {
        std::unique_lock<std::mutex> lk(wake_m);
        wake_cv.wait_for(lk, std::chrono::microseconds(us), [this] { return woken; });
        woken = false;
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

void RealClock::rest_idle(std::uint64_t us, std::uint64_t until_us) {
    Impl& c = *impl_;
    const std::uint64_t now = c.now();
    if (until_us <= now + kNapUs) {
        rest(us);
        return;
    }
    // One nap to the next thing that can happen instead of a nap every millisecond: the wait
    // looks the same to the program, and the host sleeps. Afterwards the machine goes on from
    // wherever the nap ended, as after any rest.
    c.nap(until_us - now);
    c.target = c.now();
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
