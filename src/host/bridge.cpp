#include "host/bridge.hpp"

namespace host {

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
    return true;
}

// The machine is about to sleep in a wait, and nothing it shows changes until it wakes: leave
// the newest picture for the window now, so that no request has to wake it for one.
void Bridge::before_nap(pc::Machine& m) {
    const pc::FrameView v = m.frame();
    if (frame_.shows(v)) return;
    std::lock_guard lk(mu_);
    frame_.take(v);
    frame_new_ = true;
}

std::uint64_t Bridge::next_input_us() const {
    if (player_ == nullptr) return UINT64_MAX;
    return player_->next_us().value_or(UINT64_MAX);
}

void Bridge::on_idle_poll(pc::Machine& m) {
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
    }
}

}  // namespace host
