#include "app/settings.hpp"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/command_line.hpp"
#include "host/number.hpp"

namespace app {
namespace {

// The game keys a binding may send, with the names the file uses for them.
constexpr const char* kTargets[] = {"left", "right", "up", "down", "enter", "esc"};

std::string trim(std::string_view s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const auto b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

std::vector<std::string> list_of(std::string_view v) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= v.size()) {
        const auto comma = v.find(',', start);
        const std::string item = trim(v.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!item.empty()) out.push_back(item);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

std::optional<bool> on_off(const std::string& v) {
    if (v == "on" || v == "yes" || v == "true" || v == "1") return true;
    if (v == "off" || v == "no" || v == "false" || v == "0") return false;
    return std::nullopt;
}

std::optional<int> integer(const std::string& v, int lo, int hi) {
    return host::parse_whole<int>(v, lo, hi, host::Sign::allowed);
}

// What the reader carries through inih: the text, where it is, and what it has made so far.
struct Reading {
    std::string_view text;
    std::size_t at = 0;
    int line = 0;
    Settings s;
    std::vector<std::string>* warnings;
    bool keys_seen = false, pad_seen = false;

    void warn(const std::string& what) { warnings->push_back(std::to_string(line) + ": " + what); }
};

// inih's line reader over a string: a line at a time, as fgets would give it. Bytes that are not
// text (a NUL in a damaged file) end nothing and are read as they are; a line longer than inih's
// buffer is cut into pieces that inih reports as damaged.
char* read_line(char* str, int num, void* stream) {
    auto& r = *static_cast<Reading*>(stream);
    if (r.at >= r.text.size() || num < 2) return nullptr;
    int n = 0;
    while (n < num - 1 && r.at < r.text.size()) {
        const char c = r.text[r.at++];
        str[n++] = c == '\0' ? '?' : c;
        if (c == '\n') break;
    }
    str[n] = '\0';
    if (n > 0 && str[n - 1] == '\n') ++r.line;
    else if (r.at >= r.text.size()) ++r.line;
    return str;
}

void window_value(Reading& r, const std::string& key, const std::string& v) {
    if (key == "fullscreen" || key == "aspect" || key == "pause_on_focus_loss") {
        const auto b = on_off(v);
        if (!b) return r.warn(key + " is on or off, not '" + v + "'");
        (key == "fullscreen" ? r.s.fullscreen : key == "aspect" ? r.s.view.aspect : r.s.pause_on_focus_loss) = *b;
    } else if (key == "width" || key == "height") {
        const auto n = integer(v, 0, 16384);
        if (!n) return r.warn(key + " is a whole number of points, not '" + v + "'");
        (key == "width" ? r.s.window.w : r.s.window.h) = *n;
    } else if (key == "x" || key == "y") {
        const auto n = integer(v, -100000, 100000);
        if (!n) return r.warn(key + " is a whole number of points, not '" + v + "'");
        (key == "x" ? r.s.x : r.s.y) = *n;
        r.s.has_position = true;
    } else if (key == "scale") {
        const auto m = scale_from_name(v);
        if (!m) return r.warn("scale is sharp, nearest or integer, not '" + v + "'");
        r.s.view.scale = *m;
    } else {
        r.warn("no setting '" + key + "' in [window]");
    }
}

bool is_target(const std::string& key) {
    return std::find_if(std::begin(kTargets), std::end(kTargets), [&](const char* t) { return key == t; }) != std::end(kTargets);
}

void keys_value(Reading& r, const std::string& key, const std::string& v) {
    if (!is_target(key)) return r.warn("no game key '" + key + "' to bind (left, right, up, down, enter, esc)");
    const host::ScanCode target = host::key_from_name(key)->key;
    for (const std::string& name : list_of(v)) {
        const auto k = host::key_from_name(name);
        if (!k) {
            r.warn("no key '" + name + "' (a to z, 0 to 9, space, tab, backspace, f1 to f12, the arrows)");
            continue;
        }
        auto& keys = r.s.keys;
        keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const KeyBinding& b) { return b.usage == k->usage; }), keys.end());
        keys.push_back({k->usage, target});
    }
}

void pad_value(Reading& r, const std::string& key, const std::string& v) {
    if (key == "dead_zone") {
        const auto n = integer(v, 1, 32000);
        if (!n) return r.warn("dead_zone is a whole number from 1 to 32000, not '" + v + "'");
        r.s.pad.dead_zone = *n;
        return;
    }
    if (!is_target(key)) return r.warn("no game key '" + key + "' to bind (left, right, up, down, enter, esc)");
    if (!r.pad_seen) {  // the file's gamepad bindings replace the defaults
        r.pad_seen = true;
        r.s.pad.bindings.clear();
    }
    const host::ScanCode target = host::key_from_name(key)->key;
    for (const std::string& name : list_of(v)) {
        const auto src = host::pad_source_from_name(name);
        if (!src) {
            r.warn("no gamepad button or axis '" + name + "' (a, b, x, y, back, start, dpleft, leftx-, ...)");
            continue;
        }
        auto& b = r.s.pad.bindings;
        b.erase(std::remove_if(b.begin(), b.end(), [&](const host::PadBinding& p) { return p.source == *src; }), b.end());
        b.push_back({*src, target});
    }
}

int on_value(void* user, const char* section, const char* name, const char* value) {
    auto& r = *static_cast<Reading*>(user);
    const std::string sec = section, key = name, v = trim(value != nullptr ? value : "");
    if (sec == "window") window_value(r, key, v);
    else if (sec == "input" && key == "tap_assist") {
        const auto b = on_off(v);
        if (!b) r.warn("tap_assist is on or off, not '" + v + "'");
        else r.s.tap_assist = *b;
    } else if (sec == "keys") keys_value(r, key, v);
    else if (sec == "gamepad") pad_value(r, key, v);
    else r.warn("no setting '" + key + "'" + (sec.empty() ? std::string(" outside a section") : " in [" + sec + "]"));
    return 1;  // go on whatever this line was
}

const char* on_off_name(bool b) { return b ? "on" : "off"; }

std::string key_name(int usage) {
    // The file names keys by the names the replay scripts use.
    for (const char* n : {"left", "right", "up", "down", "enter", "esc", "backspace", "tab", "space"})
        if (host::key_from_name(n)->usage == usage) return n;
    for (char c = 'a'; c <= 'z'; ++c)
        if (host::key_from_name(std::string(1, c))->usage == usage) return std::string(1, c);
    for (char c = '0'; c <= '9'; ++c)
        if (host::key_from_name(std::string(1, c))->usage == usage) return std::string(1, c);
    for (int f = 1; f <= 12; ++f)
        if (host::key_from_name("f" + std::to_string(f))->usage == usage) return "f" + std::to_string(f);
    return {};
}

}  // namespace

Settings parse_settings(std::string_view text, std::vector<std::string>& warnings) {
    Reading r;
    r.text = text;
    r.warnings = &warnings;
    const int bad = ini_parse_stream(read_line, &r, on_value, &r);
    // inih names only its first line it could not read at all (no "=", a broken section).
    if (bad > 0) warnings.push_back(std::to_string(bad) + ": not a setting (NAME = VALUE) nor a [section]; lines like it skipped");
    return r.s;
}

std::string format_settings(const Settings& s) {
    std::ostringstream o;
    o << "# pipewell's remembered choices. The window's lines change as you play; edit the rest freely.\n"
         "# The command line (see pipewell --help) overrides them for one run.\n\n"
         "[window]\n"
      << "fullscreen = " << on_off_name(s.fullscreen) << "\n";
    if (s.window.w > 0 && s.window.h > 0) o << "width = " << s.window.w << "\nheight = " << s.window.h << "\n";
    if (s.has_position) o << "x = " << s.x << "\ny = " << s.y << "\n";
    o << "# sharp, nearest or integer\n"
      << "scale = " << scale_name(s.view.scale) << "\n"
      << "# on: the 4:3 picture of the monitor; off: square pixels\n"
      << "aspect = " << on_off_name(s.view.aspect) << "\n"
      << "pause_on_focus_loss = " << on_off_name(s.pause_on_focus_loss) << "\n\n"
      << "[input]\n"
         "# on: every sideways tap moves the piece one column, however short\n"
      << "tap_assist = " << on_off_name(s.tap_assist) << "\n\n"
      << "[keys]\n"
         "# More keys for a game key, besides the arrows, Enter and Escape; for example\n"
         "# left = a  right = d  up = w  down = s\n";
    for (const char* t : kTargets) {
        std::string list;
        const host::ScanCode target = host::key_from_name(t)->key;
        for (const KeyBinding& b : s.keys)
            if (b.target == target) {
                const std::string n = key_name(b.usage);
                if (!n.empty()) list += (list.empty() ? "" : ", ") + n;
            }
        if (!list.empty()) o << t << " = " << list << "\n";
    }
    o << "\n[gamepad]\n"
         "# SDL's button names (a, b, x, y, back, start, leftshoulder, dpup, dpdown...) and axes with a\n"
         "# direction (leftx-, leftx+, lefty-, righty+...)\n";
    for (const char* t : kTargets) {
        std::string list;
        const host::ScanCode target = host::key_from_name(t)->key;
        for (const host::PadBinding& b : s.pad.bindings)
            if (b.target == target) list += (list.empty() ? "" : ", ") + host::pad_source_name(b.source);
        o << t << " = " << list << "\n";
    }
    o << "dead_zone = " << s.pad.dead_zone << "\n";
    return o.str();
}

std::filesystem::path settings_path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "pipewell" / "pipewell.ini";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / ".config" / "pipewell" / "pipewell.ini";
    return {};
}

Settings load_settings(const std::filesystem::path& path, bool* existed) {
    if (existed != nullptr) *existed = false;
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno != ENOENT)
            std::fprintf(stderr, "pipewell: cannot read %s: %s; playing with the defaults\n", path.c_str(), std::strerror(errno));
        return {};
    }
    if (existed != nullptr) *existed = true;
    // A settings file is a few hundred bytes; anything far larger is not one.
    constexpr std::size_t kLargest = 64 * 1024;
    std::string text(kLargest + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLargest) {
        std::fprintf(stderr, "pipewell: %s is larger than a settings file can be; playing with the defaults\n", path.c_str());
        return {};
    }
    std::vector<std::string> warnings;
    Settings s = parse_settings(text, warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "pipewell: %s:%s\n", path.c_str(), w.c_str());
    return s;
}

bool save_settings(const std::filesystem::path& path, const Settings& s, std::string& why) {
    if (path.empty()) {
        why = "neither XDG_CONFIG_HOME nor HOME says where settings go";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    // A fresh temporary file of our own in the same folder (never a link someone left there),
    // synced before it takes the settings file's name, so a crash leaves the old file or the new.
    std::string tmpl = (path.parent_path() / "pipewell.ini.XXXXXX").string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    const std::string text = format_settings(s);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    if (ok) ok = ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    if (!ok) why = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) ::unlink(tmpl.c_str());
    return ok;
}

}  // namespace app
