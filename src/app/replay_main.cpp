// pipewell-replay: the very same game, without a window, driven by a script of timed keys.
#include <cstdio>
#include <string_view>

#include "game/game.hpp"
#include "app/replay.hpp"
#include "pc/paths.hpp"

#ifndef PW_VERSION
#define PW_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    pc::set_file_layout(pc::FileLayout::Replay);
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("pipewell-replay %s\n", PW_VERSION);
        return 0;
    }
    return app::replay_main(argc, argv, &pw::main, PW_VERSION);
}
