// The program's random numbers: the same 15-bit sequence on every host, so a replay repeats.
#include "pc/state.hpp"

namespace pc {

void srand(unsigned seed) {
    detail::deliver();
    detail::st().rand_next = static_cast<std::uint32_t>(seed);
}

int rand() {
    detail::deliver();
    std::uint32_t& next = detail::st().rand_next;
    next = next * 1103515245u + 12345u;
    return static_cast<int>((next / 65536u) % 32768u);
}

}  // namespace pc
