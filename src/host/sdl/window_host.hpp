// pipewell in a window: SDL on the process's main thread, the program on the emulated PC on a
// second thread, the two meeting only at the machine's idle polls.
#pragma once

#include <cstdint>
#include <optional>

#include "host/script.hpp"
#include "host/recorder.hpp"
#include "host/window_config.hpp"

namespace host {

inline constexpr const char* kNoDisplayMessage =
    "pipewell: no display available; run pipewell-replay for a headless game (see README)";

// Runs program to its end in a window and returns its exit status, having written the text
// screen to standard output. Without a display: one line on standard error, status 1. SIGHUP,
// SIGINT and SIGTERM end the program as a closed window does.
// What a run keeps or plays besides the game itself.
struct WindowRun {
    Recorder* recorder = nullptr;            // keeps a recording of the run, finished at its end
    ScriptPlayer* watch = nullptr;           // plays a recording instead of the window's keys
    std::optional<std::int64_t> start_time;  // what the machine's time() starts at; else now
};

int run_window(int (*program)(), const WindowConfig& config = {}, WindowEnd* end = nullptr, const WindowRun& run = {});

}  // namespace host
