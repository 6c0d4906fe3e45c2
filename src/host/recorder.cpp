/*
 * Input events become lines of a replay script, and the score table a run starts from is read or
 * put in place. Recorder gathers key bytes that share a moment, turns them into words through
 * actions, and passes finished lines to its check, its text and its sink. RecordingFile supplies a
 * sink that writes to a file. The calls go open, then events in order of time, then finish, then
 * close: finish writes the keys still held back, and the sink needs the file open.
 */
#include "host/recorder.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>


#include "host/packed.hpp"
#include "os/files.hpp"
#include "os/process.hpp"
#include "host/screenshot.hpp"
#include "host/text_out.hpp"
#include "pc/paths.hpp"

namespace host {

namespace {

std::string moment(std::uint64_t us) { return "at " + std::to_string(us) + "us "; }

// The bytes taken in at one moment, as the script's own words where a key name says exactly
// what they are (a press or release of one named key, its usual character), else as raw bytes.
std::vector<std::string> actions(const std::vector<RawByte>& keys) {
    std::vector<std::string> out;
    std::string raw;
    const auto flush_raw = [&] {
        if (!raw.empty()) out.push_back("bytes" + raw);
        raw.clear();
    };
    // The step is taken in the body, since a named extended key uses up two entries. When a
    // prefixed pair has no exact word, only the prefix goes out as raw, and the byte after it is
    // looked at again on its own.
    for (std::size_t i = 0; i < keys.size();) {
        const bool extended = keys[i].byte == kExtendedPrefix && keys[i].ch == 0 && i + 1 < keys.size();
        const RawByte& code = keys[extended ? i + 1 : i];
        const bool release = (code.byte & kBreakBit) != 0;
        const ScanCode key{static_cast<std::uint8_t>(code.byte & ~kBreakBit), extended};
        // A prefix with no code to follow must not be looked up as a key code itself, so it stays
        // raw.
        const auto name = code.byte == kExtendedPrefix ? std::nullopt : key_name(key);
        const bool plain = name && code.ch == (release ? 0 : name->ch);
        if (plain) {
            // Raw bytes gathered so far go out first, or the replay would take them in after this
            // key.
            flush_raw();
            out.push_back((release ? "release " : "press ") + name->name);
            i += extended ? 2 : 1;
            continue;
        }
        // The longest form, such as " 1e:61", is six characters and the terminator.
        char b[8];
        if (keys[i].ch != 0)
            std::snprintf(b, sizeof b, " %02x:%02x", keys[i].byte, keys[i].ch);
        else
            std::snprintf(b, sizeof b, " %02x", keys[i].byte);
        raw += b;
        ++i;
    }
    flush_raw();
    return out;
}

}  // namespace

// The oldest reader format that plays what this recorder writes.
constexpr int kOldestReader = 2;

// The header lines reach the sink from inside the constructor, so whatever the sink uses must be
// ready before a Recorder is made.
Recorder::Recorder(std::int64_t start_time, const std::string& version, const std::optional<std::string>& table, Sink sink)
    : sink_(std::move(sink)) {
    line("# pipewell recording: play it again with pipewell-replay FILE, watch it with pipewell --watch FILE");
    line("recording " + std::to_string(kRecordingFormat) + " pipewell " + (version.empty() ? std::string("unknown") : version) +
         " readers " + std::to_string(kOldestReader));
    line("time " + std::to_string(start_time));
    line(table ? "table " + std::to_string(table->size()) + " " + pack(*table) : std::string("table none"));
}

void Recorder::line(const std::string& l) {
    const std::string whole = l + "\n";
    check_.add(whole);
    text_ += whole;
    if (sink_) sink_(whole);
}

void Recorder::flush_keys() {
    if (keys_.empty()) return;
    for (const std::string& a : actions(keys_)) line(moment(keys_us_) + a);
    keys_.clear();
}

// Bytes are held until the moment changes, so that a prefix and its code taken in together can
// become one word. Two bytes at 500us share a batch; one at 600us first writes that batch out
// under 500us. Until then text() lacks them.
void Recorder::key_byte(std::uint64_t us, std::uint8_t byte, std::uint8_t ch) {
    if (finished_) return;
    if (!keys_.empty() && us != keys_us_) flush_keys();
    keys_us_ = us;
    keys_.push_back({byte, ch});
}

void Recorder::quit(std::uint64_t us) {
    if (finished_) return;
    // Keys held back came earlier, so their lines must stand before this one.
    flush_keys();
    line(moment(us) + "quit");
}

void Recorder::shot(std::uint64_t us, const std::string& file) {
    if (finished_) return;
    flush_keys();
    line(moment(us) + "shot " + file);
}

// The score line goes through line() and so counts in the check. The end line carries the check's
// value and cannot be part of it, which is why it is added to the text and the sink by hand.
void Recorder::finish(std::uint64_t us, int status) {
    if (finished_) return;
    flush_keys();
    if (score_)
        if (const auto best = score_()) line("score " + std::to_string(*best));
    char check[16];
    std::snprintf(check, sizeof check, "%08x", static_cast<unsigned>(check_.value()));
    const std::string end = "end " + std::to_string(us) + "us status " + std::to_string(status) + " check " + check + "\n";
    text_ += end;
    if (sink_) sink_(end);
    finished_ = true;
}

// An empty file gives an empty string, not nothing, and the recording keeps the two apart as
// "table 0" and "table none".
std::optional<std::string> read_start_table() {
    const auto path = pc::host_path("score.dat", pc::FileUse::Saved);
    if (!path) return std::nullopt;
    // A plain file only, never waiting on a pipe nor reading a device without end.
    os::ReadFailure failure = os::ReadFailure::none;
    std::string why;
    std::FILE* f = os::open_for_reading(*path, &failure, &why);
    if (f == nullptr) return std::nullopt;
    std::string bytes(kMaxTableBytes, '\0');
    // Cut to what was really read; a file longer than kMaxTableBytes loses its tail.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
}

// A script that says nothing of a table leaves the folder alone. One that started without a table
// also removes nothing and only warns if a file is there. Only recorded bytes are written.
bool place_start_table(const Script& s, std::string& why) {
    why.clear();
    if (!s.table.known) return true;
    const auto path = pc::host_path("score.dat", pc::FileUse::Saved);
    if (!path) {
        why = "no folder for the recording's score table";
        return false;
    }
    if (!s.table.bytes) {
        if (os::exists(*path))
            why = "warning: the recording started without a score table, and " + printable(*path) + " is one: it may not end as it did";
        return true;
    }
    if (write_plain_file(*path, s.table.bytes->data(), s.table.bytes->size(), &why)) return true;
    why = "cannot put the recording's score table in place: " + printable(why);
    return false;
}

// errno_out is set only when new_only fails: EEXIST for a taken name, EIO for any other reason.
bool RecordingFile::open(const std::filesystem::path& path, Make make, std::int64_t start_time, const std::string& version,
                         const std::optional<std::string>& table, std::string& why, int* errno_out) {
    path_ = path;
    if (make == Make::replace) {
        // A file the player names: the one writer's rule for what stands there.
        f_ = os::open_for_writing(os::utf8_of(path), &why);
        if (f_ == nullptr) {
            why = printable(why);
            return false;
        }
    } else {
        // A name to be new is never one that is there already, nor a link: two games started
        // together never share one.
        bool taken = false;
        f_ = os::open_new_for_writing(os::utf8_of(path), &why, &taken);
        if (f_ == nullptr) {
            if (errno_out != nullptr) *errno_out = taken ? EEXIST : EIO;
            why = printable(why);
            return false;
        }
    }
    // f_ has to be set by now, because the Recorder's constructor already writes through it. The
    // sink also holds this object's address.
    recorder_ = std::make_unique<Recorder>(start_time, version, table, [this](std::string_view line) {
        // A failed write does not stop the run: failed_ stays set, later lines are still tried,
        // and close reports it.
        if (std::fwrite(line.data(), 1, line.size(), f_) != line.size() || std::fflush(f_) != 0) failed_ = true;
    });
    return true;
}

bool RecordingFile::close(std::string& why) {
    if (f_ == nullptr) return true;
    // fclose stands first so that the file is closed even when an earlier write failed; it can
    // also fail itself.
    const bool ok = std::fclose(f_) == 0 && !failed_;
    f_ = nullptr;
    if (!ok) why = printable(os::utf8_of(path_)) + ": not all of the recording reached the disk";
    return ok;
}

// For a run left without close: a failure here goes unreported, and keys the recorder still holds
// are not written.
RecordingFile::~RecordingFile() {
    if (f_ != nullptr) std::fclose(f_);
}

}  // namespace host
