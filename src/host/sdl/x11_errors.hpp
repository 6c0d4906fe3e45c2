// The X server's word that a window is gone must not end the game.
#pragma once

namespace host {

// Under X11, after SDL_Init: an error about a window or drawable that no longer exists (a window
// made anew while the window manager still sent events for the old one) is let go; every other
// error goes on to SDL's own handler as before. Elsewhere it does nothing.
void forgive_gone_windows();

}  // namespace host
