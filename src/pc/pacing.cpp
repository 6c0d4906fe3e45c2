// Emulated time paced against the host's clock, without ever being read from it.
#include <algorithm>

#include "pc/state.hpp"

namespace pc {

namespace {

// The first slice boundary from `from` at or after `at`: the poll that sees what happens at `at`.
std::uint64_t poll_at_or_after(std::uint64_t from, std::uint64_t at, std::uint64_t us) {
    if (at <= from || us == 0) return from;
    return from + (at - from + us - 1) / us * us;
}

// The longest the machine sleeps at once, whatever lies ahead: it looks again after this.
constexpr std::uint64_t kLongestNapUs = 100000;

}  // namespace

std::int64_t PacedClock::reached() {
    const auto wall = static_cast<std::int64_t>(wall_us());
    if (!started_) {
        // Emulated time starts due now, wherever the host's clock stands.
        offset_ = wall - static_cast<std::int64_t>(t_);
        started_ = true;
    }
    return wall - offset_;
}

void PacedClock::give_up_lag(std::int64_t reached_us) {
    const auto t = static_cast<std::int64_t>(t_);
    if (reached_us - t > static_cast<std::int64_t>(max_lag_)) offset_ += reached_us - t;
}

void PacedClock::sleep_to(std::uint64_t h, std::int64_t reached_us) {
    ++naps_;
    nap(static_cast<std::uint64_t>(static_cast<std::int64_t>(h) - reached_us));
}

void PacedClock::rest_poll(std::uint64_t us, std::uint64_t until_us) {
    t_ += us;
    until_us = std::min(until_us, t_ + kLongestNapUs);
    const std::int64_t r = reached();
    if (static_cast<std::int64_t>(t_) <= r) {
        give_up_lag(r);
        return;
    }
    // Ahead of the host: nothing the program sees changes before `until_us`, so the machine sleeps
    // until the host's clock reaches the poll that sees it (or the end of a short stretch, so that
    // what is drawn between stays smooth), and the polls up to there then run at once, on time.
    const std::uint64_t h = poll_at_or_after(t_, std::min(until_us, t_ + stretch_), us);
    detail::before_nap();
    sleep_to(h, r);
}

void PacedClock::rest_idle(std::uint64_t us, std::uint64_t until_us) {
    const std::uint64_t next = t_ + us;
    until_us = std::min(until_us, next + kLongestNapUs);
    if (us == 0 || until_us <= next) {
        rest_poll(us, until_us);
        return;
    }
    // The program sees none of a wait's own polls, so the empty ones are skipped: the wait goes on
    // at the poll that sees the next event, or at the last poll the host's clock has reached when
    // the host wakes the machine (a key came), exactly where the virtual clock would be then.
    const std::uint64_t event = poll_at_or_after(t_, until_us, us);
    give_up_lag(reached());
    std::int64_t r = reached();
    if (static_cast<std::int64_t>(event) > r) {
        sleep_to(event, r);
        r = reached();
    }
    if (r >= static_cast<std::int64_t>(event)) {
        t_ = event;
    } else {
        const std::uint64_t passed = r > static_cast<std::int64_t>(t_) ? static_cast<std::uint64_t>(r) - t_ : 0;
        t_ = std::max(next, t_ + passed / us * us);
    }
}

}  // namespace pc
