#include "host/web/web_clock.hpp"

#include <emscripten.h>

extern "C" void pw_js_nap(unsigned ms);  // library.js: a sleep the page can end early

namespace host {
namespace {
// Browsers wake a chain of timers no sooner than every 4 ms; resting a stretch of a few of those
// keeps the wake-ups (and so the page's load) low at the same average speed.
constexpr std::uint64_t kStretchUs = 8000;
// After a stall (a busy page, a slow frame) the machine goes on at its normal speed instead of
// racing to catch up.
constexpr std::uint64_t kMaxLagUs = 50000;
}  // namespace

WebClock::WebClock() : PacedClock(kStretchUs, kMaxLagUs), start_ms_(emscripten_get_now()) {}

namespace {
double page_ms(bool paused, double paused_at, double start, double paused_total) {
    return (paused ? paused_at : emscripten_get_now()) - start - paused_total;
}
}  // namespace

std::uint64_t WebClock::wall_us() {
    const double t = anchor_wall_ + (page_ms(paused_, paused_at_ms_, start_ms_, paused_total_ms_) - anchor_ms_) * speed_;
    return t > 0 ? static_cast<std::uint64_t>(t * 1000.0) : 0;
}

void WebClock::set_speed(double speed) {
    if (!(speed > 0) || speed == speed_) return;
    const double now = page_ms(paused_, paused_at_ms_, start_ms_, paused_total_ms_);
    anchor_wall_ += (now - anchor_ms_) * speed_;
    anchor_ms_ = now;
    speed_ = speed;
    reached_ = speed;
    window_ms_ = -1;
    // Stretches and stalls are the page's own milliseconds at every speed: at x8 a nap of the
    // page's 8 ms rests 64 ms of the machine's, and a stall of 50 ms is still a stall.
    set_pace(static_cast<std::uint64_t>(static_cast<double>(kStretchUs) * speed),
             static_cast<std::uint64_t>(static_cast<double>(kMaxLagUs) * speed));
}

void WebClock::measure() {
    constexpr double kWindowMs = 1000;
    const double now = page_ms(paused_, paused_at_ms_, start_ms_, paused_total_ms_);
    const auto t = static_cast<double>(now_us());
    if (window_ms_ < 0) {
        window_ms_ = now;
        window_us_ = t;
    } else if (now - window_ms_ >= kWindowMs) {
        reached_ = (t - window_us_) / 1000.0 / (now - window_ms_);
        window_ms_ = now;
        window_us_ = t;
    }
}

// `us` is read on wall_us(), which runs `speed_` times as fast as the page's own clock.
void WebClock::nap(std::uint64_t us) {
    const double ms = static_cast<double>(us) / 1000.0 / speed_;
    pw_js_nap(static_cast<unsigned>(ms + 0.999));
}

void WebClock::pause() {
    if (paused_) return;
    paused_ = true;
    paused_at_ms_ = emscripten_get_now();
}

void WebClock::resume() {
    if (!paused_) return;
    paused_total_ms_ += emscripten_get_now() - paused_at_ms_;
    paused_ = false;
}

}  // namespace host
