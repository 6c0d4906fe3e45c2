// Which physical keys the game has seen go down, by USB usage, so that each goes up once and
// none sticks when a host loses the keyboard (a window unfocused, a page hidden).
#pragma once

#include <bitset>
#include <cstddef>

namespace host {

class HeldKeys {
public:
    // Every usage a keyboard or a window library numbers (SDL counts 512 scan codes).
    static constexpr int kUsages = 512;

    static bool known(int usage) { return usage >= 0 && usage < kUsages; }
    // False for a usage out of range, which is never held.
    bool press(int usage) {
        if (!known(usage)) return false;
        held_.set(static_cast<std::size_t>(usage));
        return true;
    }
    // True when the key was held, and is no longer.
    bool release(int usage) {
        if (!known(usage) || !held_.test(static_cast<std::size_t>(usage))) return false;
        held_.reset(static_cast<std::size_t>(usage));
        return true;
    }
    // Lets every held key go, lowest usage first, telling up() of each.
    template <typename Up>
    void release_all(Up&& up) {
        for (int u = 0; u < kUsages; ++u)
            if (release(u)) up(u);
    }

private:
    std::bitset<kUsages> held_;
};

}  // namespace host
