#include "host/screenshot.hpp"

#include <cstdio>

namespace host {

std::optional<std::filesystem::path> next_screenshot_path(const std::filesystem::path& dir) {
    for (int n = 1; n <= kMaxScreenshots; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "pipewell-%04d.png", n);
        std::filesystem::path p = dir / name;
        std::error_code ec;
        // A dangling link or an entry that cannot be looked at still holds the name.
        const auto st = std::filesystem::symlink_status(p, ec);
        if (st.type() == std::filesystem::file_type::not_found) return p;
    }
    return std::nullopt;
}

}  // namespace host
