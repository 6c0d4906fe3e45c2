// pipewell's command line: what a player may choose for one run, on top of the settings file.
#pragma once

#include <optional>
#include <string>

#include "host/geometry.hpp"

namespace app {

inline constexpr int kUsageStatus = 2;

struct CommandLine {
    enum class Action { Play, Help, Version, Error };
    Action action = Action::Play;
    std::string error;  // Error: one line naming the option

    std::optional<bool> fullscreen;
    std::optional<host::Size> size;
    std::optional<host::ScaleMode> scale;
    std::optional<bool> aspect;
    std::optional<std::string> data_dir;
    std::optional<bool> pause_on_focus_loss;
    std::optional<std::string> record;     // keep a recording of the run in this file
    std::optional<std::string> watch;      // watch this recording instead of playing
    std::optional<std::string> watch_dir;  // where a watched recording's table and pictures go
};

CommandLine parse_command_line(int argc, char** argv);

// The option list --help prints, with the usage line first.
std::string help_text();
std::string usage_line();

// "sharp", "nearest" or "integer", the settings file's words for the scale; nothing for any other.
std::optional<host::ScaleMode> scale_from_name(const std::string& name);
// "960x720" (or 960X720): both at least 1 and at most host::kLargestWindow.
std::optional<host::Size> size_from_text(const std::string& text);

}  // namespace app
