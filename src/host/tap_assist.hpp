// Tap assist: the game looks at Left and Right only at its move slots, one every other tick just
// after the tick begins, so a sideways tap shorter than that moves the piece only when it happens
// to span a slot. With the assist on, the host keeps a sideways key down for one whole slot
// period: its press goes in clear of a tick's first moments (where a slot may be looking), and
// its release is held back until a few milliseconds into the second tick after, so exactly one
// slot sees the key whatever the slots' phase. A key held longer than that is untouched. Off,
// bytes pass straight through. Host-neutral: the window host and the tests feed it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

namespace host {

class TapAssist {
public:
    explicit TapAssist(bool on = false) : on_(on) {}
    bool on() const { return on_; }

    // A byte (and the character of a make) on its way to the machine.
    void push(std::uint8_t byte, std::uint8_t ch = 0) { queue_.push_back({byte, ch}); }

    // Hands on, in order, every byte whose time has come at emulated time now_us. A held-back
    // release also holds back whatever came after it, so no key overtakes another.
    template <class Deliver>
    void pass(std::uint64_t now_us, Deliver&& deliver) {
        while (!queue_.empty()) {
            const Queued q = queue_.front();
            if (!may_pass(q.byte, now_us)) return;
            queue_.pop_front();
            deliver(q.byte, q.ch);
        }
    }
    bool holding() const { return !queue_.empty(); }

    // How far into a tick a slot's look at the keys is surely over, and a key's bytes are in.
    static constexpr std::uint64_t kClearUs = 4000;

private:
    struct Queued {
        std::uint8_t byte, ch;
    };
    bool may_pass(std::uint8_t byte, std::uint64_t now_us);

    bool on_;
    std::deque<Queued> queue_;
    std::array<std::optional<std::uint64_t>, 2> down_tick_{};  // left, right: the tick the make went in
};

}  // namespace host
