// pipewell-replay: the game without a window, driven by a script, on the virtual clock.
//
//   pipewell-replay [--dir DIR] [--time SECONDS] [--max-ticks N] [--record FILE] SCRIPT
//
// A recording (a script a run wrote) plays with its own start time unless --time is given; one
// made by another version warns, and a replay that ends elsewhere than the recording did warns.
//
// Exit status: the program's own; 124 when it ran past N ticks; 2 for bad options, a bad script,
// a DIR that cannot be entered or a capture that could not be written.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "app/command_line.hpp"
#include "host/run_program.hpp"
#include "host/script.hpp"

namespace app {

// The latest start time the machine can count (the reader of scripts refuses later ones too).
inline constexpr std::int64_t kLatestStartTime = host::kLatestStartTime;

// version: this program's own, for the warning over a recording made by another.
// between_polls, if given, is called at each of the machine's idle polls (the page's replay lets
// the page in there).
int replay_main(int argc, char** argv, const host::Program& program, const char* version = nullptr,
                const std::function<void()>& between_polls = {});

}  // namespace app
