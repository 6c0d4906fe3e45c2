// The lock games sharing a file take, on POSIX systems: flock(2) on a lock file beside it.
#include "os/files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace os {

Lock::Lock(const std::string& path, std::chrono::milliseconds wait) {
    const std::string at = contents_path(path) + ".lock";
    // Never through a link, never waiting on a pipe; read-only is enough to lock a file that
    // another player of a shared table made.
    int fd = ::open(at.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    int err = errno;
    if (fd < 0 && err == EACCES) {
        fd = ::open(at.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) err = errno;
    }
    handle_ = fd;
    if (fd < 0) {
        why_ = reason(at, err);
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why_ = at + ": not a plain file";
        return;
    }
    // The other game holds it for a read and a rename: a few milliseconds, unless it is stopped
    // in the middle. Asked again every few milliseconds until the time is up.
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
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
    if (handle_ >= 0) ::close(static_cast<int>(handle_));  // lets go of the lock too
}

}  // namespace os
