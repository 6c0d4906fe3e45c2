// pipewell in a window: SDL on the process's main thread, the program on the emulated PC on a
// second thread, the two meeting only at the machine's idle polls.
#pragma once

#include <utility>
#include <vector>

#include "host/keymap.hpp"
#include "host/sdl/gamepad.hpp"
#include "host/sdl/presenter.hpp"
#include "host/window_size.hpp"

namespace host {

inline constexpr const char* kNoDisplayMessage =
    "pipewell: no display available; run pipewell-replay for a headless game (see README)";

// How the window opens and what the player's keys and pads send.
struct WindowConfig {
    bool fullscreen = false;
    Size size;                  // 0 x 0: chosen from the desktop
    bool has_position = false;  // else centred
    int x = 0, y = 0;
    ViewOptions view;
    bool pause_on_focus_loss = true;
    bool tap_assist = false;
    std::vector<std::pair<int, ScanCode>> keys;  // a physical key (SDL scan code), the key it sends
    PadConfig pad;
};

// What the window was like at the start and at the end, so the app can keep the player's changes.
struct WindowEnd {
    bool opened = false;
    bool fullscreen_at_start = false, fullscreen_at_end = false;
    Size size_at_start, size_at_end;  // the window's own size (not fullscreen), in points
    int x_at_start = 0, y_at_start = 0, x_at_end = 0, y_at_end = 0;
};

// Runs program to its end in a window and returns its exit status, having written the text
// screen to standard output. Without a display: one line on standard error, status 1. SIGHUP,
// SIGINT and SIGTERM end the program as a closed window does.
int run_window(int (*program)(), const WindowConfig& config = {}, WindowEnd* end = nullptr);

}  // namespace host
