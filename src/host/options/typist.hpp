// What the letter picker picks, typed as a keyboard types it: the US key of the character goes
// down (with Shift around it where it needs it) and comes up again a little later, one character
// after another, so the game's key reader, which keeps only the latest press until the next key
// event, sees every one of them however fast the picks come.
#pragma once

#include <cstdint>
#include <algorithm>
#include <deque>
#include <optional>

namespace host::options {

class Typist {
public:
    // How long a typed key stays down, and the pause before the next goes down: two ticks and one.
    static constexpr std::uint64_t kHoldUs = 110000, kGapUs = 55000;

    // A printable character, '\b' for Backspace or '\r' for Enter; anything else is let go.
    // Typed after whatever is still being typed.
    void type(char c);
    // Hands on, in order, every byte whose time has come at now_us (microseconds of any steady
    // clock): deliver(byte, character of a make).
    template <class Deliver>
    void pass(std::uint64_t now_us, Deliver&& deliver) {
        while (!queue_.empty()) {
            Pending& p = queue_.front();
            if (!p.at) p.at = std::max(now_us, free_at_);
            if (now_us < *p.at) return;
            for (int i = 0; i < p.n; ++i) deliver(p.bytes[i], i == p.char_at ? p.ch : std::uint8_t{0});
            if (p.release) free_at_ = *p.at + kGapUs;
            const bool pressed = !p.release;
            const std::uint64_t up = *p.at + kHoldUs;
            queue_.pop_front();
            if (pressed && !queue_.empty()) queue_.front().at = up;  // its release follows it
        }
    }
    bool busy() const { return !queue_.empty(); }
    // When pass next has something to hand on; only meaningful while busy.
    std::uint64_t due_us() const { return queue_.empty() || !queue_.front().at ? 0 : *queue_.front().at; }

private:
    struct Pending {
        std::uint8_t bytes[6] = {};
        int n = 0;
        int char_at = -1;  // which byte carries the character
        std::uint8_t ch = 0;
        bool release = false;
        std::optional<std::uint64_t> at;  // when it goes in, once known
    };
    std::deque<Pending> queue_;
    std::uint64_t free_at_ = 0;  // the next press goes in no earlier
};

}  // namespace host::options
