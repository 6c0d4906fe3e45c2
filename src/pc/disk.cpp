#include "pc/disk.hpp"
#include "pc/fd.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

namespace pc::disk {
namespace {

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

// fsync fails with EINVAL where a file system keeps nothing to sync: only a real failure counts.
bool synced(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

// True when `path` still names the file open on fd: nobody has put another one there meanwhile.
bool still_ours(int fd, const std::string& path) {
    struct stat mine, there;
    return ::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
           mine.st_ino == there.st_ino;
}

bool all_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// The writer's process id when `entry` is one of its temporaries beside `leaf`, else -1.
long temp_writer(std::string_view leaf, std::string_view entry) {
    constexpr std::string_view kEnd = ".tmp";
    if (entry.size() <= leaf.size() + 1 + kEnd.size() || entry.substr(0, leaf.size()) != leaf ||
        entry[leaf.size()] != '.' || entry.substr(entry.size() - kEnd.size()) != kEnd)
        return -1;
    const std::string_view mid = entry.substr(leaf.size() + 1, entry.size() - leaf.size() - 1 - kEnd.size());
    const auto dot = mid.find('.');
    if (dot == std::string_view::npos || !all_digits(mid.substr(0, dot)) || !all_digits(mid.substr(dot + 1)) || dot > 9)
        return -1;
    return std::stol(std::string(mid.substr(0, dot)));
}

// A temporary with this process's own id that is a minute old is from an earlier process that
// had the same id: this one holds its temporaries for a moment only.
bool writer_gone(long pid) {
    if (pid <= 0) return false;
    if (pid == static_cast<long>(::getpid())) return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// A temporary a stopped writer left: a plain file of our pattern, a minute old, whose writer is
// gone (for the names of old, the age alone tells). A link or a folder of that name is left alone.
void clear_stale_temps(const std::string& folder, const std::string& leaf, LegacyTemp legacy) {
    constexpr std::time_t kStaleAfter = 60;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (d == nullptr) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        const long pid = temp_writer(leaf, name);
        const bool old_name = pid < 0 && legacy != nullptr && legacy(leaf, name);
        if (pid < 0 && !old_name) continue;
        const std::string path = folder + std::string(name);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || now - st.st_mtime < kStaleAfter) continue;
        if (old_name || writer_gone(pid)) (void)::unlink(path.c_str());
    }
    ::closedir(d);
}

std::atomic<unsigned> g_seq{0};
std::atomic<int> g_fault{0};

}  // namespace

std::string reason(const std::string& path, int err) { return path + ": " + std::strerror(err); }

void set_why(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string leaf_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_link(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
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

std::string temp_name(std::string_view leaf, long pid, unsigned seq) {
    return std::string(leaf) + "." + std::to_string(pid) + "." + std::to_string(seq) + ".tmp";
}

bool replace_contents(const std::string& path, const void* bytes, std::size_t n, std::string* why, LegacyTemp legacy) {
    if (path.empty() || (bytes == nullptr && n > 0)) {
        set_why(why, path + ": nothing to write");
        return false;
    }
    const std::string target = contents_path(path);
    const std::string folder = folder_of(target);
    clear_stale_temps(folder, leaf_of(target), legacy);
    if (const int err = g_fault.load(); err != 0) {
        set_why(why, reason(target, err));
        return false;
    }
    // 0666: the umask decides who else may read a new file, as for any file the player makes.
    // A name already taken (by a younger leftover of an earlier process with this id) is passed by.
    std::string tmp;
    int made = -1;
    for (int tries = 0; made < 0; ++tries) {
        tmp = folder + temp_name(leaf_of(target), static_cast<long>(::getpid()), g_seq++);
        made = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (made < 0 && (errno != EEXIST || tries == 16)) {
            set_why(why, reason(tmp, errno));
            return false;
        }
    }
    Fd fd(made);
    // The new file keeps the old one's permissions, so a file shared with others stays theirs too.
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(fd.get(), old.st_mode & 0777);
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
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        (void)::unlink(tmp.c_str());
        set_why(why, reason(target, err));
        return false;
    }
    // The rename is only on the disk once the folder is: without this a crash may bring the old
    // file back, or neither.
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) (void)synced(dir.get());
    return true;
}

void set_write_fault(int err) { g_fault = err; }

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

Lock::Lock(const std::string& path, std::chrono::milliseconds wait) {
    const std::string at = contents_path(path) + ".lock";
    // Never through a link, never waiting on a pipe; read-only is enough to lock a file that
    // another player of a shared table made.
    fd_ = ::open(at.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    int err = errno;
    if (fd_ < 0 && err == EACCES) {
        fd_ = ::open(at.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0 && errno != ENOENT) err = errno;
    }
    if (fd_ < 0) {
        why_ = reason(at, err);
        return;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        why_ = at + ": not a plain file";
        return;
    }
    // The other game holds it for a read and a rename: a few milliseconds, unless it is stopped
    // in the middle. Asked again every few milliseconds until the time is up.
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            state_ = State::held;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            why_ = reason(at, errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= until) {
            state_ = State::busy;
            why_ = at + ": held by another game";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Lock::~Lock() {
    if (fd_ >= 0) ::close(fd_);  // lets go of the lock too
}

}  // namespace pc::disk
