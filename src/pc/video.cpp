// The video BIOS (int 10h, functions 00h and 0Fh) and video memory at A000.
#include <cstring>

#include "pc/state.hpp"

namespace pc {

namespace detail {
// Outside the machine state so that vram() is a constant address the compiler can see.
alignas(64) std::uint8_t video_memory[kVideoBytes];
}  // namespace detail

bool graphics_mode() { return detail::st().mode == 0x13; }

void bios_set_mode(std::uint8_t mode) {
    detail::State& s = detail::st();
    if (mode == 0x13) {
        std::memset(detail::video_memory, 0, kVideoBytes);
        s.mode = 0x13;
        detail::set_low_byte(detail::kBdaVideoMode, 0x13);
        detail::set_low_word(detail::kBdaColumns, 40);
    } else if (mode == 3) {
        s.mode = 3;
        detail::set_low_byte(detail::kBdaVideoMode, 3);
        detail::set_low_word(detail::kBdaColumns, 80);
    }
    detail::deliver();
}

std::uint16_t bios_get_mode() {
    detail::deliver();
    const detail::State& s = detail::st();
    const std::uint16_t columns = s.mode == 0x13 ? 40 : 80;
    return static_cast<std::uint16_t>((columns << 8) | s.mode);
}

}  // namespace pc
