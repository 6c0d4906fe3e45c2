// Where a bare file name the game asks for is found on the host. The game opens its files by name,
// as a DOS program did; this one mapping decides the real path behind each name.
#pragma once

#include <optional>
#include <string>

namespace pc {

// What the game wants with a file: read one of its data files, or read and write its own files
// (the score table and its companions).
enum class FileUse { Data, Saved };

// The real path for a bare name, or nothing when the name may not be opened at all.
std::optional<std::string> host_path(const char* name, FileUse use);

}  // namespace pc
