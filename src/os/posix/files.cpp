// The disk on POSIX systems: open(2) with O_NOFOLLOW and O_NONBLOCK, rename(2), fsync(2).
#include "os/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "os/posix/fd.hpp"
#include "os/process.hpp"

namespace os {

using posix::Fd;
using posix::synced;

namespace {

void set_why(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
}

// 0 when every byte went, else the reason it stopped.
int write_all(int fd, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return errno;
        if (done == 0) return EIO;
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    return 0;
}

// True when `path` still names the file open on fd: nobody has put another one there meanwhile.
bool still_ours(int fd, const std::string& path) {
    struct stat mine, there;
    return ::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
           mine.st_ino == there.st_ino;
}

// A temporary a writer that has ended left: exactly temp_name's form, a plain file, a minute
// old. A link or a folder of that name, or any other name, is left alone.
void clear_stale_temps(const std::string& folder, const std::string& leaf) {
    constexpr std::time_t kStaleAfter = 60;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (d == nullptr) return;
    const std::time_t now = std::time(nullptr);
    const long self = process_id();
    while (const dirent* e = ::readdir(d)) {
        const std::optional<long> pid = temp_writer(leaf, e->d_name);
        if (!pid) continue;
        const std::string path = folder + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || now - st.st_mtime < kStaleAfter) continue;
        // One with this process's own id that is a minute old is an earlier process's of the
        // same id: this one holds its temporaries for a moment only.
        if (*pid == self || process_gone(*pid)) (void)::unlink(path.c_str());
    }
    ::closedir(d);
}

// The one rule for what may stand where a file is written (files.hpp): empty when `target`
// (the end of the path's links) may be written, else why not.
std::string refused_place(const std::string& path, const std::string& target, Links links) {
    if (links == Links::refuse && kind_of(path) == Kind::link) return path + ": a link, not followed";
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? std::string() : reason(target, errno);
    return S_ISREG(st.st_mode) ? std::string() : target + ": not a plain file";
}

// The folder refused the rename to a user who owns neither it nor the file (the sticky bit)
// while the file itself may be written: the contents go into the file in place, from the whole
// copy already synced beside it. The file is cut to its new length only once all is written.
enum class InPlace { done, untouched, cut_short };
InPlace write_in_place(const std::string& target, const void* bytes, std::size_t n, std::string* why) {
    Fd fd(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        set_why(why, fd.get() < 0 ? reason(target, errno) : target + ": not a plain file");
        return InPlace::untouched;
    }
    int err = write_all(fd.get(), bytes, n);
    if (err == 0 && ::ftruncate(fd.get(), static_cast<off_t>(n)) != 0) err = errno;
    if (err == 0 && !synced(fd.get())) err = errno;
    if (err == 0 && !fd.close()) err = errno;
    if (err == 0) return InPlace::done;
    set_why(why, reason(target, err));
    return InPlace::cut_short;
}

std::atomic<unsigned> g_seq{0};
std::atomic<int> g_fault{0};
std::atomic<int> g_rename_fault{0};

int rename_refusal(const std::string& from, const std::string& to) {
    if (const int err = g_rename_fault.load(); err != 0) return err;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

namespace posix {
bool synced(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }
}  // namespace posix

std::string reason(const std::string& path, int err) { return path + ": " + std::strerror(err); }

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string leaf_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Kind kind_of(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? Kind::missing : Kind::other;
    if (S_ISLNK(st.st_mode)) return Kind::link;
    if (S_ISREG(st.st_mode)) return Kind::file;
    return S_ISDIR(st.st_mode) ? Kind::folder : Kind::other;
}

std::optional<FileId> id_of(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string contents_path(const std::string& path) {
    constexpr int kMaxLinks = 8;
    std::string at = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0) return hop == 0 ? path : at;  // a link to a file not made yet
        if (!S_ISLNK(st.st_mode)) return S_ISREG(st.st_mode) ? at : path;
        if (hop == kMaxLinks) break;
        char target[PATH_MAX];
        const ssize_t len = ::readlink(at.c_str(), target, sizeof target);
        if (len <= 0 || static_cast<std::size_t>(len) >= sizeof target) break;
        const std::string to(target, static_cast<std::size_t>(len));
        at = to.front() == '/' ? to : folder_of(at) + to;
    }
    return path;
}

std::FILE* open_for_reading(const std::string& path, ReadFailure* failure, std::string* why) {
    const auto fail = [&](ReadFailure f, std::string text) -> std::FILE* {
        if (failure != nullptr) *failure = f;
        set_why(why, std::move(text));
        return nullptr;
    };
    // Opened without waiting, so that a pipe or a device in the file's place cannot hold the
    // program up; only a plain file is read.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int err = errno;
        return fail(err == ENOENT || err == ENOTDIR                  ? ReadFailure::missing
                    : err == ENXIO || err == ENODEV || err == ELOOP ? ReadFailure::not_a_file
                    : err == EACCES || err == EPERM                 ? ReadFailure::denied
                                                                    : ReadFailure::other,
                    std::strerror(err));
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return fail(ReadFailure::other, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail(ReadFailure::folder, "a folder");
    if (!S_ISREG(st.st_mode)) return fail(ReadFailure::not_a_file, "not a plain file");
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) (void)::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd.get(), "rb");
    if (f == nullptr) return fail(ReadFailure::other, std::strerror(errno));
    (void)fd.release();
    if (failure != nullptr) *failure = ReadFailure::none;
    return f;
}

bool sync(std::FILE* f) { return f != nullptr && std::fflush(f) == 0 && synced(::fileno(f)); }

bool replace_file(const std::string& path, const void* bytes, std::size_t n, std::string* why, Links links) {
    if (path.empty() || (bytes == nullptr && n > 0)) {
        set_why(why, path + ": nothing to write");
        return false;
    }
    const std::string target = contents_path(path);
    if (std::string refused = refused_place(path, target, links); !refused.empty()) {
        set_why(why, std::move(refused));
        return false;
    }
    const std::string folder = folder_of(target);
    clear_stale_temps(folder, leaf_of(target));
    if (const int err = g_fault.load(); err != 0) {
        set_why(why, reason(target, err));
        return false;
    }
    // 0666: the umask decides who else may read a new file, as for any file the player makes.
    // A name already taken (by a younger leftover of an earlier process with this id) is passed by.
    std::string tmp;
    int made = -1;
    for (int tries = 0; made < 0; ++tries) {
        tmp = folder + temp_name(leaf_of(target), process_id(), g_seq++);
        made = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (made < 0 && (errno != EEXIST || tries == 16)) {
            set_why(why, reason(tmp, errno));
            return false;
        }
    }
    Fd fd(made);
    // The new file keeps the old one's permissions, so a file shared with others stays theirs too.
    struct stat old;
    const bool had_old = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (had_old) (void)::fchmod(fd.get(), old.st_mode & 0777);
    const auto give_up = [&](int err) {
        if (still_ours(fd.get(), tmp)) (void)::unlink(tmp.c_str());
        set_why(why, reason(tmp, err));
        return false;
    };
    if (const int err = write_all(fd.get(), bytes, n); err != 0) return give_up(err);
    if (!synced(fd.get())) return give_up(errno);
    if (!still_ours(fd.get(), tmp)) {
        set_why(why, tmp + ": replaced by another program while it was written");
        return false;
    }
    if (!fd.close()) {
        const int err = errno;
        (void)::unlink(tmp.c_str());
        set_why(why, reason(tmp, err));
        return false;
    }
    if (const int err = rename_refusal(tmp, target); err != 0) {
        // A shared folder may refuse the rename but not the write: then in place, the whole copy
        // kept until the file is whole, so that a write cut short still leaves every byte.
        const bool in_place = (err == EPERM || err == EACCES) && had_old && ::access(target.c_str(), W_OK) == 0;
        const InPlace put = in_place ? write_in_place(target, bytes, n, why) : InPlace::untouched;
        if (put == InPlace::cut_short) {
            // The file may hold part of the new contents: the whole of them stays beside it.
            if (why != nullptr) *why += "; the whole new contents are kept in " + tmp;
            return false;
        }
        (void)::unlink(tmp.c_str());
        if (put == InPlace::done) return true;
        if (!in_place) set_why(why, reason(target, err));
        return false;
    }
    // The rename is only on the disk once the folder is: without this a crash may bring the old
    // file back, or neither.
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) (void)synced(dir.get());
    return true;
}

namespace {

// The open file as a stream for writing, which then owns it.
std::FILE* stream_of(Fd& fd, const std::string& path, std::string* why) {
    std::FILE* f = ::fdopen(fd.get(), "wb");
    if (f == nullptr) {
        set_why(why, reason(path, errno));
        return nullptr;
    }
    (void)fd.release();
    return f;
}

}  // namespace

std::FILE* open_for_writing(const std::string& path, std::string* why, Links links) {
    const std::string target = contents_path(path);
    if (std::string refused = refused_place(path, target, links); !refused.empty()) {
        set_why(why, std::move(refused));
        return nullptr;
    }
    // Without waiting and never through a link: what stands there now is what was looked at.
    Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    struct stat st;
    if (fd.get() < 0) {
        set_why(why, errno == ELOOP ? target + ": not a plain file" : reason(target, errno));
        return nullptr;
    }
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        set_why(why, target + ": not a plain file");
        return nullptr;
    }
    if (::ftruncate(fd.get(), 0) != 0) {
        set_why(why, reason(target, errno));
        return nullptr;
    }
    return stream_of(fd, target, why);
}

std::FILE* open_new_for_writing(const std::string& path, std::string* why, bool* taken) {
    if (taken != nullptr) *taken = false;
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        if (taken != nullptr) *taken = errno == EEXIST;
        set_why(why, reason(path, errno));
        return nullptr;
    }
    return stream_of(fd, path, why);
}

bool rename_over(const std::string& from, const std::string& to, std::string* why) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    set_why(why, reason(from, errno));
    return false;
}

bool remove_entry(const std::string& path, std::string* why) {
    if (::unlink(path.c_str()) == 0) return true;
    set_why(why, reason(path, errno));
    return false;
}

bool make_folders(const std::string& dir, std::string* why) {
    if (dir.empty()) return true;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        set_why(why, dir + ": not a folder");
        return false;
    }
    std::string parent = dir;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const auto slash = parent.rfind('/');
    if (slash != std::string::npos && slash > 0 && !make_folders(parent.substr(0, slash), why)) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        set_why(why, reason(dir, errno));
        return false;
    }
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        set_why(why, dir + ": not a folder");
        return false;
    }
    return true;
}

std::optional<std::string> make_scratch_folder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string at = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    if (::mkdtemp(at.data()) == nullptr) return std::nullopt;
    return at;
}

bool may_write_in(const std::string& dir) { return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0; }

void set_write_fault(int err) { g_fault = err; }
void set_rename_fault(int err) { g_rename_fault = err; }

}  // namespace os
