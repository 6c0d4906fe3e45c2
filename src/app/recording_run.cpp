/*
 * Names, lists and prunes numbered recordings in a folder, reads one back for watching, and owns a
 * temporary folder. The number in the file name alone decides which recording is newer; file times
 * are not consulted. Naming, pruning and listing share one directory scan, sorted by that number
 * and done afresh on each call.
 */
#include "app/recording_run.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>


#include "host/notice.hpp"
#include "host/text_out.hpp"
#include "os/files.hpp"
#include "os/process.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {
// take_recording_name builds its messages from these two, and recording_refused_notice recognises
// them by the same text, so both sides must keep using them.
constexpr std::string_view kRefused = "this game is not recorded: ";
constexpr std::string_view kFullFolder = "the data folder holds recording-";
}  // namespace

std::optional<int> recording_number(const std::string& name) {
    constexpr std::string_view kFront = "recording-", kBack = ".txt";
    // The length is tested first, so the positions read below lie within the name:
    // "recording-0042.txt" gives 42, while "recording-42.txt" and "recording-0000.txt" give
    // nothing.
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
    // An error while opening or stepping ends the scan, and the entries found until then are
    // returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto n = recording_number(it->path().filename().string());
        if (!n) continue;
        std::error_code sec;
        // symlink_status does not follow links, so a link to a recording is passed over.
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
    // Gaps are not filled: with 3 and 7 present the next is 8. With 9999 present n starts at 10000
    // and the loop is skipped.
    int n = have.empty() ? 1 : have.back().first + 1;
    for (; n <= kMaxRecordings; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "recording-%04d.txt", n);
        int err = 0;
        if (file.open(dir / name, host::RecordingFile::Make::new_only, start_time, version, table, why, &err)) return true;
        // EEXIST means the name was taken since the scan, so the next number is tried; any other
        // error ends the search.
        if (err != EEXIST) {
            why = std::string(kRefused) + why;
            return false;
        }
    }
    why = std::string(kRefused) + std::string(kFullFolder) + std::to_string(kMaxRecordings) +
          ".txt, the last number; move the recordings out of " + host::printable(os::utf8_of(dir)) + " to record again";
    return false;
}

std::string recording_refused_notice(const std::string& why) {
    std::string rest = why.compare(0, kRefused.size(), kRefused) == 0 ? why.substr(kRefused.size()) : why;
    if (rest.compare(0, kFullFolder.size(), kFullFolder) == 0) return host::kRecordingsFullNotice;
    return host::not_saved_notice("Recording", rest.empty() ? "no data folder" : host::reason_words(rest));
}

void keep_newest_recordings(const fs::path& dir, int keep) {
    const auto have = recordings_in(dir, true);
    // A keep below 1 removes nothing, rather than everything.
    if (keep < 1 || have.size() <= static_cast<std::size_t>(keep)) return;
    // The oldest come first: with 5 recordings and keep 3, indexes 0 and 1 go. A file that cannot
    // be removed is left, and the rest are still tried.
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < have.size(); ++i) {
        std::error_code ec;
        fs::remove(have[i].second, ec);
    }
}

std::string KeptRecording::summary() const {
    std::string date = "-";
    if (start_time && *start_time >= 0) {
        const std::time_t t = static_cast<std::time_t>(*start_time);
        std::tm tm{};
        char b[32];
#ifdef _WIN32
        const bool split = ::gmtime_s(&tm, &t) == 0;
#else
        const bool split = ::gmtime_r(&t, &tm) != nullptr;
#endif
        if (split && std::strftime(b, sizeof b, "%Y-%m-%d %H:%M", &tm) > 0) date = b;
    }
    std::string length = "-";
    if (length_us) {
        // Whole seconds, rounded down: 205900000 gives 205, shown as 3:25. Minutes are not carried
        // into hours, so 3725 seconds show as 62:05.
        const std::uint64_t s = *length_us / 1000000;
        char b[32];
        std::snprintf(b, sizeof b, "%llu:%02llu", static_cast<unsigned long long>(s / 60), static_cast<unsigned long long>(s % 60));
        length = b;
    }
    return date + "  " + length + "  " + (score ? std::to_string(*score) : std::string("-")) + (plays ? "" : "  (damaged)");
}

std::vector<KeptRecording> kept_recordings(const fs::path& dir) {
    std::vector<KeptRecording> out;
    const auto have = recordings_in(dir, true);
    for (auto it = have.rbegin(); it != have.rend(); ++it) {
        const host::Script s = host::read_script_file(it->second.string(), it->second.filename().string());
        KeptRecording k;
        k.path = it->second;
        k.number = it->first;
        // A file with errors is still listed, as damaged, and so is a script that is no recording.
        k.plays = s.errors.empty() && s.recording;
        k.start_time = s.start_time;
        k.length_us = s.end_us;
        k.score = s.final_score;
        out.push_back(std::move(k));
    }
    return out;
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
    const std::optional<std::string> made = os::make_scratch_folder("pipewell-watch-");
    if (!made) return false;
    path_ = *made;
    return true;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // path_ stays empty unless make() succeeded, and then there is nothing to remove.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace app
