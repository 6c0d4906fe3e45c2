// Files in binary mode, relative to the current directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "pc/disk.hpp"
#include "pc/fd.hpp"
#include "pc/paths.hpp"
#include "pc/state.hpp"

namespace pc {

namespace {

// Data files are the game's pictures, banks, font and palette; everything else it opens is its own.
FileUse use_of(const char* name) {
    return name != nullptr && is_saved_name(name) ? FileUse::Saved : FileUse::Data;
}

using disk::folder_of;
using disk::leaf_of;
using disk::reason;
using disk::set_why;

bool entry_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A companion of a saved file (its set-aside copies): in the folder where the
// file's contents live, under the companion's own name.
std::string companion_path(const std::string& own, const std::string& contents, const std::string& mapped) {
    // Say own is the link /a/score and contents is /b/real: a mapped name of /a/old becomes
    // /b/old. The copy then shares a folder with the contents, so move_aside can get there by
    // plain renames and the link stays where it is.
    return contents == own ? mapped : folder_of(contents) + leaf_of(mapped);
}


}  // namespace

// The outcome travels in the returned File: on failure fp_ stays null while failure_ gives the
// kind and why_ the text.
File File::open_read(const char* name) {
    detail::deliver();
    File f;
    const auto path = host_path(name, use_of(name));
    if (!path) {
        f.failure_ = OpenFailure::missing;
        f.why_ = std::string(name != nullptr ? name : "") + ": not a name the game may open";
        return f;
    }
    // Opened without waiting, so that a pipe or a device in the file's place cannot hold the game
    // up; only a plain file is read.
    Fd fd(::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int err = errno;
        // ENOTDIR counts as missing because a part of the path above the name is no folder, so the
        // file cannot exist. ELOOP, from links going round in circles, counts as something other
        // than a file.
        f.failure_ = err == ENOENT || err == ENOTDIR ? OpenFailure::missing
                     : err == ENXIO || err == ENODEV || err == ELOOP ? OpenFailure::not_a_file
                                                     : OpenFailure::unreadable;
        f.why_ = reason(*path, err);
        return f;
    }
    struct stat st;
    // Asked of the open descriptor and not of the path, so the file checked is the very one that
    // will be read.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        f.failure_ = OpenFailure::not_a_file;
        f.why_ = *path + ": not a plain file";
        return f;
    }
    // O_NONBLOCK was wanted for the open alone; the stream gets an ordinary blocking descriptor.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) (void)::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    // fdopen takes over the descriptor only when it succeeds. Then fd must let go, or its
    // destructor would close it under the stream; on failure fd still owns it and closes it on
    // return.
    f.fp_ = ::fdopen(fd.get(), "rb");
    if (f.fp_ != nullptr) {
        (void)fd.release();
    } else {
        f.failure_ = OpenFailure::unreadable;
        f.why_ = reason(*path, errno);
    }
    return f;
}

// "wb" empties an existing file at once, so the old contents are gone before the first write.
// Where they must survive a failure, replace_file is the way.
File File::open_write(const char* name) {
    detail::deliver();
    File f;
    if (const auto path = host_path(name, FileUse::Saved)) f.fp_ = std::fopen(path->c_str(), "wb");
    return f;
}

// Measured by a seek to the end and back, so the caller's read position is kept. The answer is -1
// without a stream, on a failed seek, or when the length does not fit 32 bits.
std::int32_t File::length() {
    detail::deliver();
    if (fp_ == nullptr) return -1;
    const long pos = std::ftell(fp_);
    if (pos < 0 || std::fseek(fp_, 0, SEEK_END) != 0) return -1;
    const long len = std::ftell(fp_);
    // The position is put back before len is judged, so even a refused length leaves the stream
    // where it was.
    if (std::fseek(fp_, pos, SEEK_SET) != 0) return -1;
    if (len < 0 || len > INT32_MAX) return -1;
    return static_cast<std::int32_t>(len);
}

// A place past the end is accepted, as fseek does; a read there then gives 0 bytes.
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
    // Remembered until close, so one short write makes flush and close report failure even when
    // later writes go through.
    if (done != n) write_failed_ = true;
    return done;
}

// Two steps in this order: fflush hands the stream's buffer to the system, then fsync sends it to
// the disk. After a failed write the fsync is skipped, as the answer is already false.
bool File::flush() {
    detail::deliver();
    if (fp_ == nullptr) return false;
    if (std::fflush(fp_) != 0) write_failed_ = true;
    // fsync fails with EINVAL on pipes and such: only a failure to reach a real disk counts.
    if (!write_failed_ && ::fsync(::fileno(fp_)) != 0 && errno != EINVAL && errno != EROFS) write_failed_ = true;
    return !write_failed_;
}

bool File::close() {
    detail::deliver();
    if (fp_ == nullptr) return false;
    // fclose writes out what is still buffered, so its failure can mean lost data and counts like
    // a failed write. The stream is gone either way, hence fp_ is cleared regardless and a second
    // close gives false.
    const bool closed = std::fclose(fp_) == 0;
    fp_ = nullptr;
    const bool ok = closed && !write_failed_;
    write_failed_ = false;
    return ok;
}

// The result of fclose is dropped here; a writer that must know whether its bytes went calls close
// first.
File::~File() {
    if (fp_ != nullptr) std::fclose(fp_);
}

File::File(File&& o) noexcept
    : fp_(std::exchange(o.fp_, nullptr)),
      write_failed_(std::exchange(o.write_failed_, false)),
      failure_(std::exchange(o.failure_, OpenFailure::none)),
      why_(std::move(o.why_)) {}

File& File::operator=(File&& o) noexcept {
    // Without this test a self-assignment would close the stream it is about to keep.
    if (this != &o) {
        if (fp_ != nullptr) std::fclose(fp_);
        fp_ = std::exchange(o.fp_, nullptr);
        write_failed_ = std::exchange(o.write_failed_, false);
        failure_ = std::exchange(o.failure_, OpenFailure::none);
        why_ = std::move(o.why_);
    }
    return *this;
}

// Works on the names themselves: an existing file at the second name is replaced, and a link is
// renamed, not its target.
bool rename_file(const char* from, const char* to) {
    detail::deliver();
    const auto a = host_path(from, FileUse::Saved);
    const auto b = host_path(to, FileUse::Saved);
    return a && b && std::rename(a->c_str(), b->c_str()) == 0;
}

bool remove_file(const char* name) {
    detail::deliver();
    const auto path = host_path(name, FileUse::Saved);
    return path && std::remove(path->c_str()) == 0;
}

bool replace_file(const char* name, const void* bytes, std::size_t n, std::string* why) {
    detail::deliver();
    const auto own = host_path(name, FileUse::Saved);
    if (!own) {
        set_why(why, std::string(name != nullptr ? name : "") + ": not a name the game may write");
        return false;
    }
    // Before every game made a temporary of its own, they all shared this one.
    const auto shared_temp = [](std::string_view, std::string_view entry) { return entry == "score.tmp"; };
    // The lambda captures nothing, so it converts to the plain function pointer LegacyTemp. It
    // ignores the leaf: whichever file is being replaced, a score.tmp in that folder is cleared
    // once it is a minute old.
    return disk::replace_contents(*own, bytes, n, why, shared_temp);
}

FileLock::FileLock(const char* name, std::chrono::milliseconds wait) {
    detail::deliver();
    if (const auto own = host_path(name, FileUse::Saved)) {
        lock_ = std::make_unique<disk::Lock>(*own, wait);
    } else {
        why_ = std::string(name != nullptr ? name : "") + ": not a name the game may lock";
    }
}

FileLock::~FileLock() = default;

// A refused name leaves lock_ empty: held and busy are then both false and why gives the
// constructor's own text.
bool FileLock::held() const { return lock_ && lock_->held(); }
bool FileLock::busy() const { return lock_ && lock_->state() == disk::Lock::State::busy; }
const std::string& FileLock::why() const { return lock_ ? lock_->why() : why_; }

// The pointer is set even when the lock was not obtained, so callers must ask held and not test
// for null.
std::unique_ptr<FileLock> lock_file(const char* name, std::chrono::milliseconds wait) {
    return std::make_unique<FileLock>(name, wait);
}

bool names_a_link(const char* name) {
    const auto own = host_path(name, FileUse::Saved);
    return own && disk::is_link(*own);
}

// The row is base, base.1 and so on up to base.keep, newest first, so keep = 2 allows three
// copies. The file itself moves last, into base.
bool move_aside(const char* name, const char* aside, int keep, std::string* why) {
    detail::deliver();
    const auto own = host_path(name, FileUse::Saved);
    const auto mapped_aside = host_path(aside, FileUse::Saved);
    if (!own || !mapped_aside || keep < 0) {
        set_why(why, std::string(name != nullptr ? name : "") + ": not a name the game may move");
        return false;
    }
    const std::string from = disk::contents_path(*own);
    const std::string base = companion_path(*own, from, *mapped_aside);
    const auto slot = [&base](int i) { return i == 0 ? base : base + "." + std::to_string(i); };
    // The first free place in the row; when none is, the oldest makes room.
    int free_at = 0;
    while (free_at <= keep && entry_exists(slot(free_at))) ++free_at;
    // With keep = 2 and all three places taken, free_at stops at 3; base.2 is deleted and free_at
    // becomes 2.
    if (free_at > keep) {
        free_at = keep;
        if (::unlink(slot(keep).c_str()) != 0) {
            set_why(why, reason(slot(keep), errno));
            return false;
        }
    }
    // Runs from the free place down, so each rename lands on an empty name; counting up would
    // overwrite copies. With free_at = 2, base.1 goes to base.2, then base to base.1. A failure
    // midway loses no copy: it leaves a gap that the next call finds as its free place.
    for (int i = free_at; i > 0; --i) {
        if (::rename(slot(i - 1).c_str(), slot(i).c_str()) != 0) {
            set_why(why, reason(slot(i - 1), errno));
            return false;
        }
    }
    if (::rename(from.c_str(), base.c_str()) != 0) {
        set_why(why, reason(from, errno));
        return false;
    }
    return true;
}

}  // namespace pc
