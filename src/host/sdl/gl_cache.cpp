#include "host/sdl/gl_cache.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#if defined(PW_HAVE_X11)
#include <X11/Xlib.h>
#endif

#include "os/files.hpp"

namespace host {
namespace {

constexpr const char* kHeader = "pipewell gl-probe 1";
constexpr std::uintmax_t kLargestCache = 1 << 20;

// What steers which GL a process gets and how it draws, as the player may set it.
constexpr const char* kGlVariables[] = {
    "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_VIDEO_X11_FORCE_EGL", "SDL_OPENGL_LIBRARY", "SDL_VIDEO_GL_DRIVER",
    "LIBGL_ALWAYS_SOFTWARE", "LIBGL_DRIVERS_PATH", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE", "MESA_GL_VERSION_OVERRIDE",
    "__GLX_VENDOR_LIBRARY_NAME", "__EGL_VENDOR_LIBRARY_FILENAMES", "__NV_PRIME_RENDER_OFFLOAD", "DRI_PRIME",
    "LD_LIBRARY_PATH", "LD_PRELOAD"};

std::string read_line(const std::string& path) {
    std::ifstream in(path);
    std::string s;
    std::getline(in, s);
    return s;
}

// A file's stamp: what changes whenever the file is replaced or written.
std::optional<std::string> stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    std::ostringstream s;
    s << st.st_dev << ' ' << st.st_ino << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
    return s.str();
}

char answer_letter(GlProbe p) {
    switch (p) {
    case GlProbe::Hardware: return 'H';
    case GlProbe::Software: return 'S';
    case GlProbe::NoGl: return 'N';
    case GlProbe::Unknown:
    case GlProbe::SystemDefault: break;
    }
    return 'U';
}

}  // namespace

std::optional<std::filesystem::path> gl_cache_file() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && *xdg == '/') return std::filesystem::path(xdg) / "pipewell" / "gl-probe";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == '/') return std::filesystem::path(home) / ".cache" / "pipewell" / "gl-probe";
    return std::nullopt;
}

std::string gl_setting_key() {
    std::ostringstream k;
    for (const char* v : kGlVariables) {
        const char* s = std::getenv(v);
        k << v << '=' << (s != nullptr ? s : "") << '\x1f';
    }
#if defined(PW_HAVE_X11)
    // The X server itself: another server on the same name may draw otherwise.
    if (const char* d = std::getenv("DISPLAY"); d != nullptr && *d != '\0') {
        if (Display* x = XOpenDisplay(nullptr)) {
            k << "x=" << ServerVendor(x) << ' ' << VendorRelease(x) << ' ' << ProtocolVersion(x) << '.' << ProtocolRevision(x) << '\x1f';
            XCloseDisplay(x);
        } else {
            k << "x=none\x1f";
        }
    }
#endif
    // The graphics devices and the kernel's drivers for them.
    k << "kernel=" << read_line("/proc/sys/kernel/osrelease") << '\x1f';
    std::error_code ec;
    std::set<std::string> devices;
    for (const auto& e : std::filesystem::directory_iterator("/sys/class/drm", ec)) {
        const std::string name = e.path().filename().string();
        std::error_code ec2;
        const auto driver = std::filesystem::read_symlink(e.path() / "device" / "driver", ec2);
        devices.insert(name + ":" + (ec2 ? "" : driver.filename().string()) + ":" + read_line((e.path() / "dev").string()));
    }
    for (const std::string& d : devices) k << "drm=" << d << '\x1f';
    return k.str();
}

std::vector<std::string> mapped_files() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string path = line.substr(slash);
        if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) continue;
        // Libraries only: a GL's caches (its shader cache's index) are mapped too, and change
        // without changing what the GL is.
        if (std::filesystem::path(path).filename().string().find(".so") == std::string::npos) continue;
        files.insert(std::move(path));
    }
    return {files.begin(), files.end()};
}

std::vector<std::string> files_added(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::string> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(out));
    return out;
}

std::optional<GlProbe> cached_gl(const std::filesystem::path& file, const std::string& key) {
    // Ours is a few kilobytes; anything much larger is not ours and is not read.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kLargestCache) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return std::nullopt;
    std::string kept_key, answer;
    if (!std::getline(in, kept_key) || kept_key != "key " + key) return std::nullopt;
    if (!std::getline(in, answer) || answer.size() != 8 || answer.compare(0, 7, "answer ") != 0) return std::nullopt;
    bool files = false;
    while (std::getline(in, line)) {
        // "file STAMP\tPATH"
        const std::size_t tab = line.find('\t');
        if (line.compare(0, 5, "file ") != 0 || tab == std::string::npos) return std::nullopt;
        const std::optional<std::string> now = stamp(line.substr(tab + 1));
        if (!now || *now != line.substr(5, tab - 5)) return std::nullopt;
        files = true;
    }
    if (!in.eof()) return std::nullopt;
    switch (answer[7]) {
    case 'H': return GlProbe::Hardware;
    case 'S': return GlProbe::Software;
    case 'N': return files ? std::optional<GlProbe>(GlProbe::NoGl) : std::nullopt;
    default: return std::nullopt;
    }
}

void keep_gl(const std::filesystem::path& file, const std::string& key, const std::vector<std::string>& gl_files, GlProbe answer) {
    if (answer == GlProbe::Unknown || key.find('\n') != std::string::npos) return;
    std::ostringstream out;
    out << kHeader << "\nkey " << key << "\nanswer " << answer_letter(answer) << '\n';
    for (const std::string& f : gl_files) {
        if (f.find('\n') != std::string::npos || f.find('\t') != std::string::npos) return;  // not a name to keep
        const std::optional<std::string> s = stamp(f);
        if (!s) return;  // gone already: nothing to vouch for the answer
        out << "file " << *s << '\t' << f << '\n';
    }
    // The one writer: whole or not at all, beside the file and renamed over it.
    const std::string text = out.str();
    if (os::make_folders(file.parent_path().string(), nullptr)) (void)os::replace_file(file.string(), text.data(), text.size(), nullptr);
}

GlProbe probe_gl_cached(const std::function<GlProbe(std::vector<std::string>& gl_files)>& probe) {
    const std::optional<std::filesystem::path> file = gl_cache_file();
    const std::string key = gl_setting_key();
    if (file) {
        if (const std::optional<GlProbe> kept = cached_gl(*file, key)) return *kept;
    }
    std::vector<std::string> gl_files;
    const GlProbe answer = probe(gl_files);
    // No GL context at all loads no files to vouch for it; such an answer is asked again each time.
    if (file && !gl_files.empty()) keep_gl(*file, key, gl_files, answer);
    return answer;
}

}  // namespace host
