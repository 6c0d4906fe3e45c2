#include "app/recording_run.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#include "os/files.hpp"
#include "os/process.hpp"

namespace app {

std::optional<std::filesystem::path> next_recording_path(const std::filesystem::path& dir) {
    for (int n = 1; n <= kMaxRecordings; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "recording-%04d.txt", n);
        std::error_code ec;
        const std::filesystem::path p = dir / name;
        if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    }
    return std::nullopt;
}

bool RecordingFile::open(const std::filesystem::path& path, std::int64_t start_time, const std::string& version,
                         std::string& why) {
    path_ = path;
    // A fresh file or one the player names to be replaced, never a pipe that would hold the game up.
    f_ = os::open_for_writing(os::utf8_of(path), &why);
    if (f_ == nullptr) return false;
    recorder_ = std::make_unique<host::Recorder>(start_time, version, [this](std::string_view line) {
        if (std::fwrite(line.data(), 1, line.size(), f_) != line.size() || std::fflush(f_) != 0) failed_ = true;
    });
    return true;
}

bool RecordingFile::close(std::string& why) {
    if (f_ == nullptr) return true;
    const bool ok = std::fclose(f_) == 0 && !failed_;
    f_ = nullptr;
    if (!ok) why = os::utf8_of(path_) + ": not all of the recording reached the disk";
    return ok;
}

RecordingFile::~RecordingFile() {
    if (f_ != nullptr) std::fclose(f_);
}

std::optional<host::Script> read_recording(const std::string& file, const std::string& version) {
    std::ifstream in(os::path_of(file), std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pipewell: cannot read %s: %s\n", file.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    host::Script s = host::parse_script(in, file, version);
    if (in.bad()) {
        std::fprintf(stderr, "pipewell: cannot read %s\n", file.c_str());
        return std::nullopt;
    }
    if (!s.errors.empty()) {
        for (const std::string& e : s.errors) std::fprintf(stderr, "%s\n", e.c_str());
        return std::nullopt;
    }
    for (const std::string& w : s.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    return s;
}

bool ScratchFolder::make() {
    // A new folder of a random name, the player's alone, as mkdtemp makes one (on every system).
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return false;
    std::random_device seed;
    std::mt19937_64 pick(seed());
    for (int tries = 0; tries < 100; ++tries) {
        const fs::path p = tmp / ("pipewell-watch-" + std::to_string(pick() % 1000000000));
        if (fs::create_directory(p, ec)) {
            fs::permissions(p, fs::perms::owner_all, ec);
            path_ = p;
            return true;
        }
        if (ec && ec != std::errc::file_exists) return false;
    }
    return false;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace app
