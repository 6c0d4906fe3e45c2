// A file descriptor that is closed when it goes, for the file layer and the disk writer.
#pragma once

#include <unistd.h>

#include <utility>

namespace pc {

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

}  // namespace pc
