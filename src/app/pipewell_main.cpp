// pipewell: the game in a window.
#include "game/game.hpp"
#include "host/sdl/window_host.hpp"
#include "pc/paths.hpp"

int main() {
    pc::set_file_layout(pc::FileLayout::Player);
    return host::run_window(&pw::main);
}
