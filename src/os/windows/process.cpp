// The running program and the others on Windows.
#include "os/process.hpp"

#include <shlobj.h>

#include <climits>

#include "os/windows/wide.hpp"

namespace os {

using windows::narrow;

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

bool process_gone(long pid) {
    if (pid <= 0 || pid == process_id() || pid > static_cast<long>(UINT_MAX / 2)) return false;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process; denied: it runs
    // A process that has ended but whose handle another still holds is gone too.
    const bool ended = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    CloseHandle(h);
    return ended;
}

std::string program_folder() {
    static const std::string dir = [] {
        std::wstring buf(MAX_PATH, L'\0');
        for (;;) {
            const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
            if (n == 0) return std::string();
            if (n < buf.size()) {
                buf.resize(n);
                break;
            }
            buf.resize(buf.size() * 2);
        }
        const auto sep = buf.find_last_of(L"\\/");
        return sep == std::wstring::npos ? std::string() : narrow(buf.substr(0, sep));
    }();
    return dir;
}

namespace {

std::string known_folder(REFKNOWNFOLDERID id) {
    PWSTR p = nullptr;
    std::string out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &p)) && p != nullptr) out = narrow(p, wcslen(p));
    CoTaskMemFree(p);
    return out;
}

}  // namespace

std::string home_folder() {
    if (const wchar_t* home = _wgetenv(L"USERPROFILE"); home != nullptr && home[0] != L'\0') return narrow(home, wcslen(home));
    return known_folder(FOLDERID_Profile);
}

}  // namespace os
