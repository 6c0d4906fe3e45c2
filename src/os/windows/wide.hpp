// Windows: paths are UTF-8 inside the program and UTF-16 at every system call; handles closed
// by their owner; the system's error codes said as the errno values the callers know.
#pragma once

#include <windows.h>

#include <string>

namespace os::windows {

std::wstring widen(const std::string& utf8);
std::string narrow(const wchar_t* wide, std::size_t n);
inline std::string narrow(const std::wstring& wide) { return narrow(wide.data(), wide.size()); }

// GetLastError's code as an errno value (EIO when none fits).
int errno_of(DWORD code);

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { reset(); }
    Handle(Handle&& o) noexcept : h_(o.release()) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.release();
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    void reset() {
        if (ok()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Every reader, writer and lock shares the file every way, so that another game's rename over
// it, or its own write, is never refused because of this handle.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace os::windows
