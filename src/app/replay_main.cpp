// pipewell-replay: the very same game, without a window, driven by a script of timed keys.
#include "game/game.hpp"
#include "host/headless/replay.hpp"
#include "pc/paths.hpp"

int main(int argc, char** argv) {
    pc::set_file_layout(pc::FileLayout::Replay);
    return host::replay_main(argc, argv, &pw::main);
}
