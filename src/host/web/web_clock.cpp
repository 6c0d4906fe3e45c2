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
}

void WebClock::nap(std::uint64_t us) { pw_js_nap(static_cast<unsigned>((us + 999) / 1000)); }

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
