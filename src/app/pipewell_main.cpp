// pipewell: the game in a window.
#include "game/game.hpp"
#include "host/sdl/window_host.hpp"

int main() { return host::run_window(&pw::main); }
