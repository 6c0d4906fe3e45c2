// What the tests that run a program in the whole window host (SDL's dummy driver) share: the
// program waiting out ticks on the machine's clock, and key events as the window system sends them.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "pc/pc.hpp"

namespace hosttest {

// On the game's side: n timer ticks go by while the program polls the clock.
inline void wait_ticks(int n) {
    const std::int32_t until = pc::clock() + n;
    while (pc::clock() < until) {
    }
}

// On the window's side: a key event put on SDL's queue, as a keyboard press or release comes.
inline void key_event(Uint32 type, SDL_Scancode sc) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    SDL_PushEvent(&ev);
}

}  // namespace hosttest
