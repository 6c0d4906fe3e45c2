// When a window presents: once a refresh where the display's vsync holds each present until the
// refresh, on a timer where it does not (or only says it does), and never faster than the
// machine's retrace can change the picture.
#pragma once

#include <chrono>

namespace host {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    // refresh: the display's refresh period (zero or less: unknown, taken as 60 Hz); vsync: the
    // renderer says its presents wait for the refresh.
    Pacer(std::chrono::nanoseconds refresh, bool vsync);

    // A present has just come back.
    void presented(Clock::time_point now);
    // The time was due but nothing had changed: no present.
    void skipped(Clock::time_point now);

    Clock::time_point due() const { return deadline_; }
    bool vsync() const { return vsync_; }
    std::chrono::nanoseconds step() const { return step_; }

private:
    void on_timer(Clock::time_point now);

    std::chrono::nanoseconds period_;
    std::chrono::nanoseconds step_;  // from one present to the next: whole refreshes
    bool vsync_;
    Clock::time_point deadline_{};
    Clock::time_point probe_start_{};
    int probe_frames_ = 0;
    bool probed_ = false;
};

}  // namespace host
