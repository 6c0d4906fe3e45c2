// The running program and the others on Windows.
#include "os/process.hpp"

#include <windows.h>
// after windows.h, which they need
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>

#include <climits>
#include <cstdio>
#include <vector>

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

void start_program(int& argc, char**& argv) {
    // Kept for the whole run, as the system's own argv is.
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    int n = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n); wide != nullptr) {
        args.clear();
        for (int i = 0; i < n; ++i) args.push_back(narrow(wide[i], wcslen(wide[i])));
        LocalFree(wide);
        pointers.clear();
        for (std::string& a : args) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        argc = n;
        argv = pointers.data();
    }
    // A window program started from a console has no standard streams of its own: it writes to
    // that console (--help, the farewell, what went wrong), and its Ctrl+C reaches the game.
    const auto missing = [](DWORD which) {
        const HANDLE h = GetStdHandle(which);
        return h == nullptr || h == INVALID_HANDLE_VALUE;
    };
    const bool no_out = missing(STD_OUTPUT_HANDLE), no_err = missing(STD_ERROR_HANDLE);
    if ((no_out || no_err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (no_out) (void)std::freopen("CONOUT$", "w", stdout);
        if (no_err) (void)std::freopen("CONOUT$", "w", stderr);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::optional<std::string> env(const char* name) {
    const wchar_t* v = _wgetenv(windows::widen(name).c_str());
    if (v == nullptr) return std::nullopt;
    return narrow(v, wcslen(v));
}

void set_env(const char* name, const std::string& value) {
    (void)_wputenv_s(windows::widen(name).c_str(), windows::widen(value).c_str());
}

std::string app_data_folder() {
    if (const auto appdata = env("APPDATA"); appdata && !appdata->empty()) return *appdata;
    return known_folder(FOLDERID_RoamingAppData);
}

}  // namespace os
