// The X server's word that a window is gone must not end the game behind its back.
#pragma once

#include <SDL.h>

namespace host {

// Before SDL_Init: under X11, an error about a window or drawable that no longer exists is let
// go instead of ending the process (Xlib's default), since SDL may still name a window it has
// made anew or one the window system has taken away. Every other error goes on as before.
void forgive_gone_windows();
// The game's own window, once made: should it be destroyed under us, window_gone() says so and
// the window host ends the game as for a closed window.
void watch_window(SDL_Window* window);
bool window_gone();
// Before SDL hides a window (SDL_HideWindow, and SDL_DestroyWindow hiding it first): under X11,
// SDL waits for the server's word that the window was unmapped, asking first whether it is mapped
// at all; of a window destroyed under us that question has no answer but stale memory, and the
// word never comes, so the wait would never end. The word SDL waits for is put on the queue here
// for it to find at once: a hide never waits on the server.
void expect_hide(SDL_Window* window);

}  // namespace host
