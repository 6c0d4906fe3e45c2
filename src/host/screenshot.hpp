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

// A file a script names goes only into a plain file or a new one: a pipe or a device in its
// place would hold the run up for as long as nobody reads it, and a link would write it wherever
// it points. Empty when the place is fine, else why not.
std::string refused_for_writing(const std::string& path);
// Written beside and renamed into place: the name itself is replaced, never what it might have
// been made to point at meanwhile, and no half file is ever left. False with *why when not.
bool write_plain_file(const std::string& path, const void* bytes, std::size_t n, std::string* why);

}  // namespace host
