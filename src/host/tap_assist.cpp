#include "host/tap_assist.hpp"

#include "host/keymap.hpp"
#include "pc/pc.hpp"

namespace host {
namespace {

// The scan codes the game reads for its sideways moves: the grey arrows send them after an
// 0xE0 prefix, the keypad's 4 and 6 without; the game's key table sees both the same.
constexpr std::uint8_t kLeft = 0x4B;
constexpr std::uint8_t kRight = 0x4D;

int side_of(std::uint8_t code) {
    if (code == kLeft) return 0;
    if (code == kRight) return 1;
    return -1;
}

}  // namespace

bool TapAssist::may_pass(std::uint8_t byte, std::uint64_t now_us) {
    if (!on_ || byte == kExtendedPrefix) return true;
    const int side = side_of(static_cast<std::uint8_t>(byte & ~kBreakBit));
    if (side < 0) return true;
    auto& down = down_tick_[static_cast<std::size_t>(side)];
    const std::uint64_t tick = pc::ticks_at_us(now_us);
    if ((byte & kBreakBit) == 0) {
        if (down) return true;  // a typematic repeat: the first press counts
        if (now_us < pc::tick_start_us(tick) + kClearUs) return false;
        down = tick;
        return true;
    }
    if (down && now_us < pc::tick_start_us(*down + 2) + kClearUs) return false;
    down.reset();
    return true;
}

}  // namespace host
