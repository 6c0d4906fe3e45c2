// Screenshot names: pipewell-0001.png, pipewell-0002.png, ... the first one not yet taken; and
// the one way a host writes a file a script or recording names (a capture, the starting table)
// into the folder a run plays in.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace host {

inline constexpr int kMaxScreenshots = 9999;

// The next free name in dir, or nothing once all 9999 are taken.
std::optional<std::filesystem::path> next_screenshot_path(const std::filesystem::path& dir);

// The folder screenshots go to made, with any folder above it, the player's alone.
bool make_shot_folder(const std::string& dir, std::string* why);

// A file a script or a recording names, written by os::replace_file under its rule for names
// from outside (os::Links::refuse): only into a plain file or a new one, never through a link
// (refused as "PATH: a link, not followed"), never into a pipe, a device or a folder ("PATH: not
// a plain file"); whole or not at all. False with *why when not.
bool write_plain_file(const std::string& path, const void* bytes, std::size_t n, std::string* why);

}  // namespace host
