// Bare names become paths here, and nowhere else: the game itself only ever says "screen.dax" or
// "score.dat", as it did on a DOS disk where everything lay in one folder.
#include "pc/paths.hpp"

#include <atomic>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "os/files.hpp"
#include "os/process.hpp"

// The data folder as seen from the program's folder, set by the build from the install layout.
#ifndef PW_DATA_FROM_BIN
#define PW_DATA_FROM_BIN "../share/pipewell"
#endif
// And where the install put it, for a program that cannot find its own folder.
#ifndef PW_DATA_INSTALLED
#define PW_DATA_INSTALLED "/usr/local/share/pipewell"
#endif

namespace pc {

namespace fs = std::filesystem;

namespace {

// The first file the game reads at start-up: a folder that holds it holds the game's data.
constexpr const char* kDataMarker = "screen.dax";
// A file of this name beside the program keeps the player's files beside it too.
constexpr const char* kPortableMarker = "portable";

std::atomic<FileLayout> g_layout{FileLayout::Here};

std::string env_or_empty(const char* name) {
    return os::env(name).value_or(std::string());
}

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

}  // namespace

std::mutex g_saved_dir_m;
std::string g_saved_dir;  // set_saved_folder's, under g_saved_dir_m

FileEnv FileEnv::of_process() {
    FileEnv e;

    e.data_dir = env_or_empty("PIPEWELL_DATA_DIR");
    e.xdg_data_home = env_or_empty("XDG_DATA_HOME");
    // Where the system has a folder of its own for programs' files (Windows' %APPDATA%), there.
    if (e.xdg_data_home.empty()) e.xdg_data_home = os::app_data_folder();
    e.home = os::home_folder();
    e.program_dir = os::program_folder();
    return e;
}

bool is_bare_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string_view::npos;
}

bool is_saved_name(std::string_view name) {
    if (name == "score.dat" || name == "score.tmp" || name == "score.bad") return true;
    constexpr std::string_view kNumbered = "score.bad.";
    if (name.size() <= kNumbered.size() || name.substr(0, kNumbered.size()) != kNumbered) return false;
    return name.substr(kNumbered.size()).find_first_not_of("0123456789") == std::string_view::npos;
}

std::string installed_data_folder(const FileEnv& env) {
    const fs::path rel = PW_DATA_FROM_BIN;
    if (rel.is_absolute() || env.program_dir.empty()) return os::utf8_of(fs::path(PW_DATA_INSTALLED).lexically_normal());
    return os::utf8_of((os::path_of(env.program_dir) / rel).lexically_normal());
}

std::optional<std::string> saved_folder(FileLayout layout, const FileEnv& env) {
    if (layout != FileLayout::Player) return std::string(".");
    {
        std::lock_guard<std::mutex> lock(g_saved_dir_m);
        if (!g_saved_dir.empty()) return g_saved_dir;
    }
    if (!env.program_dir.empty() && present(os::path_of(env.program_dir) / kPortableMarker)) return env.program_dir;
    // A relative $XDG_DATA_HOME is not to be used; the default under the home folder then holds.
    fs::path base;
    if (!env.xdg_data_home.empty() && os::path_of(env.xdg_data_home).is_absolute()) base = os::path_of(env.xdg_data_home);
    else if (!env.home.empty()) base = os::path_of(env.home) / ".local" / "share";
    else return std::nullopt;
    return os::utf8_of((base / "pipewell").lexically_normal());
}

std::optional<std::string> map_name(FileLayout layout, const FileEnv& env, const char* name, FileUse use) {
    if (name == nullptr) return std::nullopt;
    // On its own the emulated PC opens what it is told, as a DOS program's fopen did.
    if (layout == FileLayout::Here) return std::string(name);
    if (!is_bare_name(name)) return std::nullopt;
    // A data file stays in the data folder even when it is asked for as one of the game's own.
    if (!is_saved_name(name)) use = FileUse::Data;

    if (use == FileUse::Saved) {
        const auto dir = saved_folder(layout, env);
        if (!dir) return std::nullopt;
        if (*dir == ".") return std::string(name);
        return os::utf8_of(os::path_of(*dir) / name);
    }
    if (layout == FileLayout::Replay) {
        // What the play folder holds comes first, so a scripted run sees exactly its own files. A
        // file missing there comes from beside the program when that folder holds the data (an
        // unpacked folder, a build tree), else from the installed data.
        if (present(name)) return std::string(name);
        if (!env.program_dir.empty() && present(os::path_of(env.program_dir) / kDataMarker))
            return os::utf8_of(os::path_of(env.program_dir) / name);
        const fs::path installed = os::path_of(installed_data_folder(env)) / name;
        return present(installed) ? os::utf8_of(installed) : std::string(name);
    }
    if (!env.data_dir.empty()) return os::utf8_of(os::path_of(env.data_dir) / name);
    if (!env.program_dir.empty() && present(os::path_of(env.program_dir) / kDataMarker))
        return os::utf8_of(os::path_of(env.program_dir) / name);
    return os::utf8_of(os::path_of(installed_data_folder(env)) / name);
}

void set_file_layout(FileLayout layout) { g_layout.store(layout); }

void set_saved_folder(const std::string& dir) {
    std::lock_guard<std::mutex> lock(g_saved_dir_m);
    g_saved_dir = dir;
}
FileLayout file_layout() { return g_layout.load(); }

std::optional<std::string> host_path(const char* name, FileUse use) {
    const FileLayout layout = file_layout();
    const FileEnv env = layout == FileLayout::Here ? FileEnv{} : FileEnv::of_process();
    if (use == FileUse::Saved && layout == FileLayout::Player && name != nullptr && is_saved_name(name)) {
        const auto dir = saved_folder(layout, env);
        if (!dir || !os::make_folders(*dir, nullptr)) return std::nullopt;
    }
    return map_name(layout, env, name, use);
}

SaveFolderState save_folder_state() {
    const FileLayout layout = file_layout();
    const auto dir = saved_folder(layout, layout == FileLayout::Here ? FileEnv{} : FileEnv::of_process());
    if (!dir)
        return {SaveTrouble::no_home, {},
                "there is no home folder (HOME is not set and the account names none), so no score, screenshot or "
                "recording is saved; set HOME or XDG_DATA_HOME"};
    const std::string shown = *dir == "." ? std::string("the current folder") : "the data folder " + *dir;
    // The folder, or the nearest folder above it that is there, which would have to make it.
    std::string at = *dir;
    while (os::kind_of(at) == os::Kind::missing) {
        const std::string up = os::utf8_of(os::path_of(at).parent_path());
        if (up.empty() || up == at) break;
        at = up;
    }
    std::error_code ec;
    const bool folder = fs::is_directory(os::path_of(at), ec);
    if (!folder || !os::may_write_in(at)) {
        if (at == *dir && folder)
            return {SaveTrouble::read_only, *dir, shown + " is read-only, so no score, screenshot or recording is saved"};
        return {SaveTrouble::cannot_make, *dir,
                "cannot make " + shown + " (" + at + (folder ? " is read-only" : " is not a folder") +
                    "), so no score, screenshot or recording is saved"};
    }
    return {SaveTrouble::none, *dir, {}};
}

std::optional<std::string> save_folder() {
    const FileLayout layout = file_layout();
    const auto dir = saved_folder(layout, layout == FileLayout::Here ? FileEnv{} : FileEnv::of_process());
    if (!dir || !os::make_folders(*dir, nullptr)) return std::nullopt;
    return dir;
}

}  // namespace pc
