#include "host/pacer.hpp"

#include <algorithm>

namespace host {
namespace {

constexpr int kProbeFrames = 30;
// The machine's picture changes at most once a retrace, 70 times a second: on a display of 120 Hz
// or more every second (or third) refresh is enough, and the window wakes that much less.
constexpr long long kMostPresentsPerSecond = 100;

}  // namespace

Pacer::Pacer(std::chrono::nanoseconds refresh, bool vsync)
    : period_(refresh.count() > 0 ? refresh : std::chrono::nanoseconds(16666667)), vsync_(vsync) {
    const long long fastest = 1000000000LL / kMostPresentsPerSecond;
    step_ = period_ * std::max<long long>(1, (fastest + period_.count() - 1) / period_.count());
}

void Pacer::presented(Clock::time_point now) {
    if (vsync_ && !probed_) {
        // Presents that come back much faster than the refresh: the driver said vsync but does not
        // wait for it. Only presents that follow one another count, each asked for at once.
        if (probe_frames_ == 0) probe_start_ = now;
        if (++probe_frames_ <= kProbeFrames) {
            deadline_ = now;
            return;
        }
        probed_ = true;
        vsync_ = now - probe_start_ >= period_ * kProbeFrames / 2;
    }
    if (vsync_) {
        // The present came back at a refresh: the next is due a little before the refresh it is
        // meant for, so that its present is there to wait for it.
        deadline_ = now + step_ - period_ / 8;
        return;
    }
    on_timer(now);
}

void Pacer::skipped(Clock::time_point now) {
    probe_frames_ = 0;
    on_timer(now);
}

void Pacer::on_timer(Clock::time_point now) {
    if (deadline_ == Clock::time_point{} || now - deadline_ > step_) deadline_ = now;  // fell behind
    deadline_ += step_;
}

}  // namespace host
