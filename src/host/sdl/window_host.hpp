// pipewell in a window: SDL on the process's main thread, the program on the emulated PC on a
// second thread, the two meeting only at the machine's idle polls.
#pragma once

#include "host/window_config.hpp"

namespace host {

inline constexpr const char* kNoDisplayMessage =
    "pipewell: no display available; run pipewell-replay for a headless game (see README)";

// Runs program to its end in a window and returns its exit status, having written the text
// screen to standard output. Without a display: one line on standard error, status 1. SIGHUP,
// SIGINT and SIGTERM end the program as a closed window does.
int run_window(int (*program)(), const WindowConfig& config = {}, WindowEnd* end = nullptr);

}  // namespace host
