#include "host/screenshot.hpp"

#include <cstdio>

#include "os/files.hpp"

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

bool make_shot_folder(const std::string& dir, std::string* why) { return os::make_folders(dir, why); }

bool write_plain_file(const std::string& path, const void* bytes, std::size_t n, std::string* why) {
    return os::replace_file(path, bytes, n, why, os::Links::refuse);
}

}  // namespace host
