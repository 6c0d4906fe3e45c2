#include "app/recording_run.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#include "host/text_out.hpp"
#include "os/process.hpp"

namespace app {

namespace fs = std::filesystem;

std::optional<int> recording_number(const std::string& name) {
    constexpr std::string_view kFront = "recording-", kBack = ".txt";
    if (name.size() != kFront.size() + 4 + kBack.size() || name.compare(0, kFront.size(), kFront) != 0 ||
        name.compare(name.size() - kBack.size(), kBack.size(), kBack) != 0)
        return std::nullopt;
    int n = 0;
    for (std::size_t i = kFront.size(); i < kFront.size() + 4; ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        n = n * 10 + (name[i] - '0');
    }
    if (n < 1) return std::nullopt;
    return n;
}

namespace {

// The game's own recordings in dir, oldest (lowest number) first: entries of that name of any
// kind, for the numbering, or only the plain files, for the tidying.
std::vector<std::pair<int, fs::path>> recordings_in(const fs::path& dir, bool plain_only) {
    std::vector<std::pair<int, fs::path>> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto n = recording_number(it->path().filename().string());
        if (!n) continue;
        std::error_code sec;
        if (plain_only && it->symlink_status(sec).type() != fs::file_type::regular) continue;
        out.emplace_back(*n, it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

bool take_recording_name(const fs::path& dir, host::RecordingFile& file, std::int64_t start_time, const std::string& version,
                         const std::optional<std::string>& table, std::string& why) {
    const auto have = recordings_in(dir, false);
    int n = have.empty() ? 1 : have.back().first + 1;
    for (; n <= kMaxRecordings; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "recording-%04d.txt", n);
        int err = 0;
        if (file.open(dir / name, host::RecordingFile::Make::new_only, start_time, version, table, why, &err)) return true;
        if (err != EEXIST) {
            why = "this game is not recorded: " + why;
            return false;
        }
    }
    why = "this game is not recorded: the data folder holds recording-" + std::to_string(kMaxRecordings) +
          ".txt, the last number; move the recordings out of " + host::printable(os::utf8_of(dir)) + " to record again";
    return false;
}

void keep_newest_recordings(const fs::path& dir, int keep) {
    const auto have = recordings_in(dir, true);
    if (keep < 1 || have.size() <= static_cast<std::size_t>(keep)) return;
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < have.size(); ++i) {
        std::error_code ec;
        fs::remove(have[i].second, ec);
    }
}

std::optional<host::Script> read_recording(const std::string& file, const std::string& version) {
    host::Script s = host::read_script_file(file, file, version);
    if (!s.errors.empty()) {
        for (const std::string& e : s.errors) std::fprintf(stderr, "%s\n", e.c_str());
        return std::nullopt;
    }
    for (const std::string& w : s.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    return s;
}

bool ScratchFolder::make() {
    std::error_code ec;
    // A new folder of a random name, the player's alone, as mkdtemp makes one (on every system).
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
    if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace app
