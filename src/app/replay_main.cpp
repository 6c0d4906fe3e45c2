// pipewell-replay: the very same game, without a window, driven by a script of timed keys.
#include "game/game.hpp"
#include "app/replay.hpp"
#include "pc/paths.hpp"
#include "os/process.hpp"

#ifndef PW_VERSION
#define PW_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    os::start_program(argc, argv);
    pc::set_file_layout(pc::FileLayout::Replay);
    return app::replay_main(argc, argv, &pw::main, PW_VERSION);
}
