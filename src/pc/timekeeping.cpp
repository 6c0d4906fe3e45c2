// Ticks of the timer chip, the standard clock, time, sleep, delay and the wait for the retrace.
#include "pc/state.hpp"

namespace pc {

namespace {

// One tick lasts kTickDivisor / kPitHz seconds, i.e. kTickUnits / kPitHz microseconds. The
// products are split so that they stay well inside 64 bits for any run.
constexpr std::uint64_t kTickUnits = std::uint64_t{kTickDivisor} * 1000000;

void wait_until(std::uint64_t target_us) {
    while (detail::now_rel() < target_us) detail::idle_wait(target_us);
}

}  // namespace

std::uint64_t tick_start_us(std::uint64_t tick) {
    const std::uint64_t q = tick / kPitHz;
    const std::uint64_t r = tick % kPitHz;
    return q * kTickUnits + (r * kTickUnits + kPitHz - 1) / kPitHz;
}

std::uint64_t ticks_at_us(std::uint64_t us) {
    const std::uint64_t q = us / kTickUnits;
    const std::uint64_t r = us % kTickUnits;
    return q * kPitHz + r * kPitHz / kTickUnits;
}

std::int32_t clock() {
    detail::idle_poll();
    return machine().ticks();
}

std::int64_t time() {
    detail::deliver();
    return detail::st().opt.start_time + static_cast<std::int64_t>(detail::now_rel() / 1000000);
}

void sleep(unsigned seconds) {
    detail::deliver();
    wait_until(detail::now_rel() + std::uint64_t{seconds} * 1000000);
}

void delay(unsigned milliseconds) {
    detail::deliver();
    wait_until(detail::now_rel() + std::uint64_t{milliseconds} * 1000);
}

void wait_retrace() { wait_until(detail::next_retrace_us(detail::now_rel())); }

namespace detail {

std::uint64_t next_retrace_us(std::uint64_t us) {
    const std::uint64_t next = us * kRetraceHz / 1000000 + 1;
    return (next * 1000000 + kRetraceHz - 1) / kRetraceHz;
}

}  // namespace detail

}  // namespace pc
