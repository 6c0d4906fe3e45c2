// pipewell-replay: the game without a window, driven by a script, on the virtual clock.
//
//   pipewell-replay [--dir DIR] [--time SECONDS] [--max-ticks N] SCRIPT
//
// Exit status: the program's own; 124 when it ran past N ticks; 2 for bad options, a bad script,
// a DIR that cannot be entered or a capture that could not be written.
#pragma once

#include "app/command_line.hpp"
#include "host/run_program.hpp"

namespace app {

int replay_main(int argc, char** argv, const host::Program& program);

}  // namespace app
