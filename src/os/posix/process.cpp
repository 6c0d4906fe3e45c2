// The running program and the others on POSIX systems.
#include "os/process.hpp"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace os {

long process_id() { return static_cast<long>(::getpid()); }

bool process_gone(long pid) {
    // To kill(2), 0 and negative ids mean process groups, and an id above INT_MAX would change in
    // the cast to pid_t.
    if (pid <= 0 || pid == process_id() || pid > static_cast<long>(INT_MAX)) return false;
    // Signal 0 delivers nothing and only checks the id; EPERM means the process exists, so only
    // ESRCH counts as gone.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string program_folder() {
    // The program's folder does not move while it runs: looked up once.
    static const std::string dir = [] {
#if defined(__linux__)
        std::vector<char> buf(PATH_MAX + 1);
        const ssize_t len = ::readlink("/proc/self/exe", buf.data(), buf.size());
        // readlink cuts a long path silently, so a completely filled buffer counts as unknown.
        if (len > 0 && static_cast<std::size_t>(len) < buf.size() && buf[0] == '/') {
            std::string exe(buf.data(), static_cast<std::size_t>(len));
            // "/opt/game" gives "/opt"; for "/game" the slash is at 0, and max keeps "/" instead
            // of an empty string.
            return exe.substr(0, std::max<std::size_t>(exe.rfind('/'), 1));
        }
#endif
        return std::string();
    }();
    return dir;
}

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    // getpwuid_r: the hosts' threads may ask at once.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to suggest.
    std::vector<char> buf(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd pw{};
    passwd* found = nullptr;
    // A user without an entry still returns 0, with found left null.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

void start_program(int&, char**&) {}

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    // A variable set to nothing gives an empty string, not nullopt.
    return std::string(v);
}

void set_env(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

std::string app_data_folder() { return {}; }

}  // namespace os
