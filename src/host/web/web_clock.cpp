#include "host/web/web_clock.hpp"

#include <emscripten.h>

extern "C" void pw_js_nap(unsigned ms);  // library.js: a sleep the page can end early

namespace host {
namespace {
// Browsers wake a chain of timers no sooner than every 4 ms; resting in naps of a few of those
// keeps the wake-ups (and so the page's load) low at the same average speed.
constexpr std::uint64_t kNapUs = 8000;
// After a stall (a busy page, a slow frame) the machine goes on at its normal speed instead of
// racing to catch up.
constexpr std::uint64_t kMaxLagUs = 50000;
}  // namespace

WebClock::WebClock() : start_ms_(emscripten_get_now()) {}

std::uint64_t WebClock::now_us() {
    const double t = (paused_ ? paused_at_ms_ : emscripten_get_now()) - start_ms_ - paused_total_ms_;
    return t > 0 ? static_cast<std::uint64_t>(t * 1000.0) : 0;
}

void WebClock::rest(std::uint64_t us) {
    const std::uint64_t now = now_us();
    target_ += us;
    if (target_ + kMaxLagUs < now) target_ = now;
    if (target_ > now + 2 * kNapUs) target_ = now + 2 * kNapUs;
    if (target_ >= now + kNapUs) {
        ++naps_;
        emscripten_sleep(static_cast<unsigned>((target_ - now) / 1000));
    }
}

void WebClock::rest_idle(std::uint64_t us, std::uint64_t until_us) {
    const std::uint64_t now = now_us();
    if (awake_ || until_us <= now + kNapUs) {
        rest(us);
        return;
    }
    ++naps_;
    pw_js_nap(static_cast<unsigned>((until_us - now + 999) / 1000));
    target_ = now_us();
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
