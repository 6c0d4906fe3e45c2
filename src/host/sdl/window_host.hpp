// pipewell in a window: SDL on the process's main thread, the program on the emulated PC on a
// second thread, the two meeting only at the machine's idle polls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/run_program.hpp"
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
    // Or the recorder made once the window is open, just before the game starts, so that a run
    // that never starts (no display) touches no file: null with why to stop (status 2), null
    // with why empty to play unrecorded.
    std::function<Recorder*(std::string& why)> open_recording;
    ScriptPlayer* watch = nullptr;           // plays a recording instead of the window's keys
    std::optional<std::int64_t> start_time;  // what the machine's time() starts at; else now
    bool first_start = false;                // the player's first game here: "F1: options" is shown
    // Where the player's own screenshots (F12) go when not where the game's files go (watching).
    std::optional<std::string> shots_to;
    RunResult* result = nullptr;             // told how the run ended
};

int run_window(int (*program)(), const WindowConfig& config = {}, WindowEnd* end = nullptr, const WindowRun& run = {});

}  // namespace host
