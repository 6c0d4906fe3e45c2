// The machine's clock in a browser page: emulated time as on every host (it moves by the
// machine's rests alone, so a game in the page records and replays exactly), paced against the
// page's own clock, less the time spent paused. When the machine is ahead it gives the thread
// back to the browser until the page's clock has caught up, so the page never spins while the
// game waits; a key or a change of focus ends such a nap at once.
#pragma once

#include <cstdint>

#include "pc/pc.hpp"

namespace host {

class WebClock final : public pc::PacedClock {
public:
    WebClock();
    void pause();
    void resume();
    bool paused() const { return paused_; }
    // How fast the page's clock runs for the machine: 1 as the page's own, 8 eight times as fast
    // (a recording watched quickly). Changed at an idle poll.
    void set_speed(double speed);
    // The speed the machine has kept over the last second of the page's time (it falls below the
    // asked speed when the page cannot run it as fast); looked at again at each idle poll.
    void measure();
    double reached_speed() const { return reached_; }

protected:
    std::uint64_t wall_us() override;
    void nap(std::uint64_t us) override;

private:
    double start_ms_;
    double paused_total_ms_ = 0;
    double paused_at_ms_ = 0;
    bool paused_ = false;
    double speed_ = 1;
    double anchor_ms_ = 0;     // the page's time (less pauses) when the speed last changed
    double anchor_wall_ = 0;   // what wall_us() read then, in milliseconds
    double reached_ = 1;
    double window_ms_ = -1;    // the page's time (less pauses) at the start of the measure
    double window_us_ = 0;     // the machine's time then
};

}  // namespace host
