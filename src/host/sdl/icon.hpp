// The window's own icon: the same picture the desktop shows for the game.
#pragma once

struct SDL_Window;

namespace host {

// Gives `window` the game's icon, read from the icon the build draws beside the program or from
// the installed icon theme; a window without one (none found) keeps the system's default.
void set_window_icon(SDL_Window* window);

}  // namespace host
