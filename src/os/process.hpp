// The running program and the others: its id, whether another has ended, its own folder and the
// account's home folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace os {

long process_id();

// True only when the process `pid` has certainly ended (a process of another user that still
// runs is not gone, nor is this one).
bool process_gone(long pid);

// The folder of the running program, empty when it cannot be known.
std::string program_folder();

// The home folder: $HOME when set and not empty, else the account's own (the password
// database's), else empty. Settings and the player's data folder both start from this one.
std::string home_folder();

// ---- the program's start, its environment and its paths: UTF-8 inside the program ----------
// First thing in main. On Windows: the arguments as UTF-8 (the system hands them over in the
// local code page), and standard output and error in binary, so that the text screen and the
// replay's output end their lines with "\n" as everywhere else; a window program started from a
// console writes to it. Elsewhere nothing.
void start_program(int& argc, char**& argv);

// An environment variable's value (UTF-8), nothing when unset.
std::optional<std::string> env(const char* name);
void set_env(const char* name, const std::string& value);

// The folder a system keeps programs' own files in when the environment names none: Windows'
// %APPDATA% (the roaming application data). Empty elsewhere, where home's .local/share and
// .config serve.
std::string app_data_folder();

// A path made from UTF-8 and said in UTF-8, whatever the system's own narrow encoding (on
// Windows, std::filesystem's narrow strings are the local code page's).
inline std::filesystem::path path_of(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string utf8_of(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace os
