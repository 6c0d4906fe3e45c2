// Bare names are opened in the current folder.
#include "pc/paths.hpp"

namespace pc {

std::optional<std::string> host_path(const char* name, FileUse) {
    if (name == nullptr) return std::nullopt;
    return std::string(name);
}

}  // namespace pc
