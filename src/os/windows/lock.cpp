// The lock games sharing a file take, on Windows: LockFileEx on a lock file beside it.
#include "os/files.hpp"

#include <thread>

#include "os/windows/wide.hpp"

namespace os {

using windows::errno_of;
using windows::kShareAll;
using windows::widen;

Lock::Lock(const std::string& path, std::chrono::milliseconds wait) {
    const std::string at = contents_path(path) + ".lock";
    const std::wstring w = widen(at);
    // Never through a link; read-only is enough to lock a file that another player made.
    HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD err = GetLastError();
    if (h == INVALID_HANDLE_VALUE && err == ERROR_ACCESS_DENIED) {
        h = CreateFileW(w.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) err = GetLastError();
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    if (h == INVALID_HANDLE_VALUE) {
        why_ = reason(at, errno_of(err));
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        why_ = at + ": not a plain file";
        return;
    }
    // The other game holds it for a read and a rename: a few milliseconds, unless it is stopped
    // in the middle. Asked again every few milliseconds until the time is up.
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OVERLAPPED at_start{};
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at_start)) {
            state_ = State::held;
            return;
        }
        const DWORD e = GetLastError();
        if (e != ERROR_LOCK_VIOLATION && e != ERROR_IO_PENDING) {
            why_ = reason(at, errno_of(e));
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
    const HANDLE h = reinterpret_cast<HANDLE>(handle_);
    if (h == INVALID_HANDLE_VALUE) return;
    if (state_ == State::held) {
        OVERLAPPED at_start{};
        UnlockFileEx(h, 0, 1, 0, &at_start);
    }
    CloseHandle(h);
}

}  // namespace os
