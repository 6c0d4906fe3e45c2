#include "host/bridge.hpp"

#include <algorithm>

namespace host {
namespace {

// How often, in the machine's time, it looks whether its picture changed: a little more than
// twice a 60 Hz refresh, so a key's effect waits for the look less than a quarter of a refresh.
// (A look is one comparison of the shown bytes and colours with the last frame left.)
constexpr std::uint64_t kLookUs = 3000;
// After keys came in, the machine looks at every poll for this long, so that what a key changed
// goes to the window the moment it is drawn.
constexpr std::uint64_t kKeyLookUs = 30000;
// ... and sleeps at most this long at a time: what a key changes may be drawn a few milliseconds
// of the machine's time later (at its next frame), and a nap of the usual stretch taken before
// those milliseconds are run would show it that much later on the host's clock.
constexpr std::uint64_t kKeyNapUs = 1000;

}  // namespace

void Bridge::send_keys(std::vector<KeyByte>& keys) {
    if (keys.empty()) return;
    std::lock_guard lk(mu_);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    keys.clear();
    attention_.store(true, std::memory_order_release);
    clock_.wake();
}

void Bridge::set_tap_assist(bool on) {
    std::lock_guard lk(mu_);
    assist_wanted_ = on;
    attention_.store(true, std::memory_order_release);
}

void Bridge::pause() {
    std::lock_guard lk(mu_);
    if (paused_ || quit_) return;
    paused_ = true;
    clock_.pause();
    attention_.store(true, std::memory_order_release);
}

void Bridge::resume() {
    {
        std::lock_guard lk(mu_);
        if (!paused_) return;
        paused_ = false;
        clock_.resume();
    }
    cv_.notify_all();
}

void Bridge::quit() {
    {
        std::lock_guard lk(mu_);
        quit_ = true;
        if (paused_) {  // the way out must not wait for the focus to come back
            paused_ = false;
            clock_.resume();
        }
        attention_.store(true, std::memory_order_release);
    }
    cv_.notify_all();
    clock_.wake();
}

void Bridge::request_shot() {
    shots_wanted_.fetch_add(1, std::memory_order_acq_rel);
    attention_.store(true, std::memory_order_release);
    clock_.wake();
}

bool Bridge::take_frame(Frame& out) {
    std::lock_guard lk(mu_);
    if (!frame_new_) return false;
    out = frame_;
    frame_new_ = false;
    waiting_.store(false);
    return true;
}

// The machine is about to sleep in a wait, and nothing it shows changes until it wakes: leave
// the newest picture for the window now, so that no request has to wake it for one.
void Bridge::before_nap(pc::Machine& m) { leave_frame(m.frame()); }

void Bridge::leave_frame(const pc::FrameView& v) {
    if (frame_.shows(v)) return;  // frame_ is written on this thread only
    {
        std::lock_guard lk(mu_);
        frame_.take(v);
        frame_new_ = true;
    }
    // Both flags sequentially consistent: of this store and arm_nudge's, the later one sees the
    // other, so a frame left as the window arms is never missed by both.
    waiting_.store(true);
    if (on_frame_ && armed_.exchange(false)) on_frame_();
}

bool Bridge::arm_nudge() {
    armed_.store(true);
    if (!waiting_.load()) return false;
    armed_.store(false);
    return true;
}

std::uint64_t Bridge::next_input_us() const {
    std::uint64_t next = player_ != nullptr ? player_->next_us().value_or(UINT64_MAX) : UINT64_MAX;
    // Answering keys, the machine runs close to the host's clock (only its naps are bounded by
    // this: what the program sees follows its own time alone).
    if (machine_ != nullptr) {
        const std::uint64_t now = machine_->now_us();
        if (now < look_every_poll_until_us_) next = std::min(next, now + kKeyNapUs);
    }
    return next;
}

void Bridge::on_idle_poll(pc::Machine& m) {
    machine_ = &m;
    table_notices_.poll();
    if (attention_.load(std::memory_order_acquire)) {
        bool quit_now = false;
        {
            std::unique_lock lk(mu_);
            // While the window is away the machine stands still right here, its clock stopped.
            cv_.wait(lk, [this] { return !paused_ || quit_; });
            taken_.swap(keys_);
            if (quit_ && !quit_sent_) quit_sent_ = quit_now = true;
            if (assist_wanted_ && !assist_.holding()) {
                if (*assist_wanted_ != assist_.on()) assist_ = TapAssist(*assist_wanted_);
                assist_wanted_.reset();
            }
            // A change of the assist waiting for held-back taps comes back at the next poll.
            attention_.store(assist_wanted_.has_value(), std::memory_order_relaxed);
        }
        if (player_ != nullptr) taken_.clear();  // watching: the recording's keys alone
        if (!taken_.empty()) look_every_poll_until_us_ = m.now_us() + kKeyLookUs;
        for (const KeyByte& k : taken_) {
            if (assist_.on())
                assist_.push(k.byte, k.ch);
            else
                m.push_key_byte(k.byte, k.ch);
        }
        taken_.clear();
        if (quit_now) m.request_quit();
    }
    if (assist_.holding()) assist_.pass(m.now_us(), [&m](std::uint8_t b, std::uint8_t ch) { m.push_key_byte(b, ch); });
    if (player_ != nullptr)
        player_->fire_due(m, [this, &m](const std::string& file) {
            if (!on_shot_) return;
            shot_.take(m.frame());
            on_shot_(shot_, m.now_us(), file);
        });
    for (int n = shots_wanted_.exchange(0, std::memory_order_acq_rel); n > 0; --n) {
        if (!on_shot_) break;
        shot_.take(m.frame());
        on_shot_(shot_, m.now_us(), std::string());
    }
    if (want_frame_.exchange(false, std::memory_order_acq_rel)) {
        std::lock_guard lk(mu_);
        frame_.take(m.frame());
        frame_new_ = true;
        waiting_.store(true);
    }
    if (on_frame_ && (m.now_us() >= next_look_us_ || m.now_us() < look_every_poll_until_us_)) {
        next_look_us_ = m.now_us() + kLookUs;
        leave_frame(m.frame());
    }
}

}  // namespace host
