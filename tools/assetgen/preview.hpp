// --preview: PNG pictures of every file, and of screens put together as the game shows them.
#pragma once
#include <string>

namespace ag {

// Writes the pictures into `dir` (which must exist). Throws std::runtime_error on failure.
void write_previews(const std::string& dir);

}  // namespace ag
