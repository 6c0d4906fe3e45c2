// A file descriptor that is closed when it goes.
#pragma once

#include <unistd.h>

#include <utility>

namespace os::posix {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    bool close() { return ::close(release()) == 0; }

private:
    int fd_;
};

// fsync fails with EINVAL where a file system keeps nothing to sync: only a real failure counts.
bool synced(int fd);

}  // namespace os::posix
