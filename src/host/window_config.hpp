// How a window opens and what the player's keys and pads send, and how it was left: the window
// host's options in words with no window library in them, so the settings file, the command
// line and any host can speak of them.
#pragma once

#include <functional>
#include <optional>
#include <vector>
#include <string>

#include "host/choices.hpp"
#include "host/geometry.hpp"

namespace host {

// The player's choices (their size and place: where the window opens), and how this run goes.
struct WindowConfig : Choices {
    // Whether this host keeps recordings: the options screen offers their settings only then.
    bool keeps_recordings = false;
    // The kept recordings as the options screen lists them, newest first (their summaries).
    std::vector<std::string> recordings;
    // Called with the options as they now are, each time the player changed one while playing
    // (on the options screen, or full screen by its key), on a thread of its own, one call at a
    // time, never after the window host returned; false, with why, when they could not be saved
    // (the newest options are then handed on again later).
    using Keep = std::function<bool(const WindowConfig&, std::string& why)>;
    Keep keep;
    // Watching a recording: the window's keys steer the watching (Space pauses, Left/Right or
    // -/+ change the speed, Escape stops) and never reach the game.
    bool watching = false;
};

// What the window was like at the start and at the end, so the app can keep the player's changes.
struct WindowEnd {
    bool opened = false;
    // Closed before the program ended: Escape while watching, the window closed, a signal.
    bool closed = false;
    std::optional<int> watch;  // the recording (of WindowConfig::recordings) the player chose to watch
    bool fullscreen_at_start = false, fullscreen_at_end = false;
    Size size_at_start, size_at_end;  // the window's own size (not fullscreen), in points
    int x_at_start = 0, y_at_start = 0, x_at_end = 0, y_at_end = 0;  // its frame's place
};

}  // namespace host
