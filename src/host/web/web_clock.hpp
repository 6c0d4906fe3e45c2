// The machine's clock in a browser page: the page's own clock, less the time spent paused. The
// machine may run a little ahead of it; when it is ahead by a nap it gives the thread back to the
// browser until real time has caught up, so the page never spins while the game waits.
#pragma once

#include <cstdint>

#include "pc/pc.hpp"

namespace host {

class WebClock final : public pc::Clock {
public:
    WebClock();
    std::uint64_t now_us() override;
    void rest(std::uint64_t us) override;
    // A wait in which nothing can happen before until_us: one nap to then, which a key or a
    // change of focus on the page cuts short.
    void rest_idle(std::uint64_t us, std::uint64_t until_us) override;
    // While on, a wait is rested through in the machine's ordinary short steps, never in one nap.
    void stay_awake(bool on) { awake_ = on; }
    void pause();
    void resume();
    bool paused() const { return paused_; }
    // How many times the machine has given the thread back so far.
    std::uint64_t naps() const { return naps_; }

private:
    double start_ms_;
    double paused_total_ms_ = 0;
    double paused_at_ms_ = 0;
    bool paused_ = false;
    bool awake_ = false;
    std::uint64_t target_ = 0;
    std::uint64_t naps_ = 0;
};

}  // namespace host
