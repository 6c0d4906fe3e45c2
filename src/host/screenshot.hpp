// Screenshot names: pipewell-0001.png, pipewell-0002.png, ... the first one not yet taken.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

inline constexpr int kMaxScreenshots = 9999;

// The next free name in dir, or nothing once all 9999 are taken.
std::optional<std::filesystem::path> next_screenshot_path(const std::filesystem::path& dir);

}  // namespace host
