// Files in binary mode, relative to the current directory.
#include <climits>
#include <cstring>
#include <utility>

#include "os/files.hpp"
#include "pc/paths.hpp"
#include "pc/state.hpp"

namespace pc {

namespace {

// Data files are the game's pictures, banks, font and palette; everything else it opens is its own.
FileUse use_of(const char* name) {
    // A null name counts as data here; it is still refused, because map_name gives no path for
    // null whatever the use.
    return name != nullptr && is_saved_name(name) ? FileUse::Saved : FileUse::Data;
}

using os::folder_of;
using os::leaf_of;

void set_why(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
}

// A companion of a saved file (its set-aside copies): in the folder where the
// file's contents live, under the companion's own name.
std::string companion_path(const std::string& own, const std::string& contents, const std::string& mapped) {
    // When the file is a link, the copy goes beside the link's target, so that setting it aside is
    // a rename within one folder. With score.dat leading to /srv/a/x.dat and a copy mapped to
    // /home/p/score.bad, the result is /srv/a/score.bad. The join relies on folder_of keeping the
    // last '/'.
    return contents == own ? mapped : folder_of(contents) + leaf_of(mapped);
}


}  // namespace

File File::open_read(const char* name) {
    // Due timer and key interrupts run here, before the disk work, so the game's handlers may be
    // called from inside any file call that starts this way.
    detail::deliver();
    File f;
    const auto path = host_path(name, use_of(name));
    // A refused name is reported as missing, so a caller that checks only the kind of failure
    // treats it like an absent file; the text tells the two apart.
    if (!path) {
        f.failure_ = OpenFailure::missing;
        f.why_ = std::string(name != nullptr ? name : "") + ": not a name the game may open";
        return f;
    }
    // Only a plain file is read, and none is waited on (a pipe in its place).
    os::ReadFailure failure = os::ReadFailure::none;
    std::string why;
    f.fp_ = os::open_for_reading(*path, &failure, &why);
    if (f.fp_ == nullptr) {
        switch (failure) {
        case os::ReadFailure::missing: f.failure_ = OpenFailure::missing; break;
        case os::ReadFailure::folder:
        case os::ReadFailure::not_a_file: f.failure_ = OpenFailure::not_a_file; break;
        default: f.failure_ = OpenFailure::unreadable; break;
        }
        f.why_ = *path + ": " + (failure == os::ReadFailure::folder ? "not a plain file" : why);
    }
    return f;
}

File File::open_write(const char* name) {
    detail::deliver();
    File f;
    // For a saved name in the player layout, host_path makes the folder first. Mode "wb" empties
    // an existing file at once. On failure fp_ stays null, and the later calls on this File report
    // failure.
    if (const auto path = host_path(name, FileUse::Saved)) f.fp_ = std::fopen(path->c_str(), "wb");
    return f;
}

std::int32_t File::length() {
    detail::deliver();
    if (fp_ == nullptr) return -1;
    // The length is found by seeking to the end, so the position is noted first and put back, and
    // a caller can ask in the middle of reading.
    const long pos = std::ftell(fp_);
    if (pos < 0 || std::fseek(fp_, 0, SEEK_END) != 0) return -1;
    const long len = std::ftell(fp_);
    if (std::fseek(fp_, pos, SEEK_SET) != 0) return -1;
    // A long may be wider than 32 bits: a file of 2147483648 bytes is one past INT32_MAX and gives
    // -1, not a wrapped number.
    if (len < 0 || len > INT32_MAX) return -1;
    return static_cast<std::int32_t>(len);
}

bool File::seek(std::int32_t offset) {
    detail::deliver();
    if (fp_ == nullptr || offset < 0) return false;
    return std::fseek(fp_, offset, SEEK_SET) == 0;
}

std::size_t File::read(void* buf, std::size_t n) {
    detail::deliver();
    if (fp_ == nullptr || buf == nullptr || n == 0) return 0;
    return std::fread(buf, 1, n, fp_);
}

std::size_t File::write(const void* buf, std::size_t n) {
    detail::deliver();
    if (fp_ == nullptr || buf == nullptr || n == 0) return 0;
    const std::size_t done = std::fwrite(buf, 1, n, fp_);
    // A short write is remembered, so flush and close still report it after later writes succeed.
    if (done != n) write_failed_ = true;
    return done;
}

bool File::flush() {
    detail::deliver();
    if (fp_ == nullptr) return false;
    // A pipe and such keep nothing to sync: only a failure to reach a real disk counts.
    if (!os::sync(fp_)) write_failed_ = true;
    return !write_failed_;
}

bool File::close() {
    detail::deliver();
    if (fp_ == nullptr) return false;
    // fclose writes out what is still buffered, so it can fail even when every write seemed to
    // succeed. The stream is gone either way, hence fp_ is cleared before the result is looked at.
    const bool closed = std::fclose(fp_) == 0;
    fp_ = nullptr;
    const bool ok = closed && !write_failed_;
    write_failed_ = false;
    return ok;
}

File::~File() {
    // The result is lost here; a caller that must know its data was written calls close() first.
    if (fp_ != nullptr) std::fclose(fp_);
}

File::File(File&& o) noexcept
    : fp_(std::exchange(o.fp_, nullptr)),
      write_failed_(std::exchange(o.write_failed_, false)),
      failure_(std::exchange(o.failure_, OpenFailure::none)),
      why_(std::move(o.why_)) {}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        // The stream held until now would leak if it were merely overwritten; the self-check above
        // keeps a File from closing its own.
        if (fp_ != nullptr) std::fclose(fp_);
        fp_ = std::exchange(o.fp_, nullptr);
        write_failed_ = std::exchange(o.write_failed_, false);
        failure_ = std::exchange(o.failure_, OpenFailure::none);
        why_ = std::move(o.why_);
    }
    return *this;
}

bool rename_file(const char* from, const char* to) {
    detail::deliver();
    const auto a = host_path(from, FileUse::Saved);
    const auto b = host_path(to, FileUse::Saved);
    return a && b && os::rename_over(*a, *b, nullptr);
}

bool remove_file(const char* name) {
    detail::deliver();
    const auto path = host_path(name, FileUse::Saved);
    return path && os::remove_entry(*path, nullptr);
}

bool replace_file(const char* name, const void* bytes, std::size_t n, std::string* why) {
    detail::deliver();
    const auto own = host_path(name, FileUse::Saved);
    if (!own) {
        set_why(why, std::string(name != nullptr ? name : "") + ": not a name the game may write");
        return false;
    }
    return os::replace_file(*own, bytes, n, why);
}

FileLock::FileLock(const char* name, std::chrono::milliseconds wait) {
    detail::deliver();
    if (const auto own = host_path(name, FileUse::Saved)) {
        // lock_ exists only for a name that could be mapped. With neither held() nor busy() true,
        // the lock failed, and why() gives the reason from whichever side has it.
        lock_ = std::make_unique<os::Lock>(*own, wait);
    } else {
        why_ = std::string(name != nullptr ? name : "") + ": not a name the game may lock";
    }
}

FileLock::~FileLock() = default;

bool FileLock::held() const { return lock_ && lock_->held(); }
bool FileLock::busy() const { return lock_ && lock_->state() == os::Lock::State::busy; }
const std::string& FileLock::why() const { return lock_ ? lock_->why() : why_; }

std::unique_ptr<FileLock> lock_file(const char* name, std::chrono::milliseconds wait) {
    return std::make_unique<FileLock>(name, wait);
}

bool names_a_link(const char* name) {
    const auto own = host_path(name, FileUse::Saved);
    return own && os::is_link(*own);
}

bool move_aside(const char* name, const char* aside, int keep, std::string* why) {
    detail::deliver();
    const auto own = host_path(name, FileUse::Saved);
    const auto mapped_aside = host_path(aside, FileUse::Saved);
    if (!own || !mapped_aside || keep < 0) {
        set_why(why, std::string(name != nullptr ? name : "") + ": not a name the game may move");
        return false;
    }
    const std::string from = os::contents_path(*own);
    const std::string base = companion_path(*own, from, *mapped_aside);
    // With base "score.bad", slot 0 is "score.bad" itself and slot 2 is "score.bad.2"; lower
    // numbers are newer.
    const auto slot = [&base](int i) { return i == 0 ? base : base + "." + std::to_string(i); };
    // The first free place in the row; when none is, the oldest makes room.
    int free_at = 0;
    while (free_at <= keep && os::exists(slot(free_at))) ++free_at;
    // Slots 0 to keep make keep + 1 copies. With keep 2 and all three taken, free_at ends at 3,
    // goes back to 2, and "score.bad.2" is removed.
    if (free_at > keep) {
        free_at = keep;
        if (!os::remove_entry(slot(keep), why)) return false;
    }
    // Working down from the free slot moves each copy into a place just emptied; going upwards
    // would overwrite copies not yet moved. With free_at 2, slot 1 goes to 2, then slot 0 to 1.
    for (int i = free_at; i > 0; --i) {
        if (!os::rename_over(slot(i - 1), slot(i), why)) return false;
    }
    // The file itself moves last, once slot 0 is empty, so a failure in an earlier step leaves it
    // under its own name.
    if (!os::rename_over(from, base, why)) return false;
    return true;
}

}  // namespace pc
