#include "app/settings.hpp"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "app/command_line.hpp"
#include "app/ini_document.hpp"
#include "host/number.hpp"
#include "os/files.hpp"
#include "os/process.hpp"

namespace app {
namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kLargest = 64 * 1024;

// How many of a damaged file's warnings are printed; the rest are counted in one more line.
constexpr std::size_t kWarningsShown = 20;

// Another game saving its settings holds the lock for a moment only.
constexpr std::chrono::milliseconds kLockWait{2000};

std::string trim(std::string_view s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    const auto b = s.find_last_not_of(" \t\r");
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

using Kind = host::Setting::Kind;

int target_rank(host::ScanCode target) {
    for (int k = 0; k < host::options::kGameKeys; ++k)
        if (host::game_key_target(static_cast<host::options::GameKey>(k)) == target) return k;
    return host::options::kGameKeys;
}

// A section of game keys' bindings ([keys], [gamepad]), and the names of its game keys.
std::string game_keys_of(std::string_view section) {
    std::string names;
    for (const host::Setting& s : host::declared())
        if (section == s.section && (s.kind == Kind::keys || s.kind == Kind::pad)) names += (names.empty() ? "" : ", ") + s.key;
    return names;
}

// "sharp, nearest or integer"
std::string words_of(const host::Setting& s) {
    std::string out;
    for (std::size_t i = 0; i < s.words.size(); ++i)
        out += (i == 0 ? "" : i + 1 == s.words.size() ? " or " : ", ") + s.words[i].file;
    return out;
}

std::string item_id(std::string_view section, std::string_view key) {
    return std::string(section) + '\n' + std::string(key);
}

// What the reader makes of a document: the settings, and for each setting the line whose value
// holds (the last line the game took for it; a line it refused counts for nothing).
struct Reading {
    Settings s;
    std::vector<std::string>* warnings = nullptr;
    int line = 0;
    std::size_t index = 0;
    bool ok = true;  // the line being read was taken
    std::map<std::string, std::size_t> source;
    // The last line of each game key in [keys] and in [gamepad]: where it is, what it names.
    struct Named {
        std::size_t index;
        host::ScanCode target;
        std::vector<int> keys;
        std::vector<host::PadSource> pads;
    };
    std::map<int, Named> keys_named, pads_named;

    void warn(const std::string& what) {
        warnings->push_back(std::to_string(line) + ": " + printable(what));
        ok = false;
    }
    // A name in a list that is not taken: the rest of the line still counts.
    void skip(const std::string& what) const { warnings->push_back(std::to_string(line) + ": " + printable(what)); }
};

// The last line of a game key in [keys] names all its extra keys; a key named by the last lines
// of two game keys goes to the later line. Earlier lines of a game key count for nothing.
void keys_value(Reading& r, const host::Setting& s, const std::string& v) {
    const host::ScanCode target = host::game_key_target(s.game_key);
    Reading::Named named{r.index, target, {}, {}};
    for (const std::string& name : list_of(v)) {
        const auto k = host::key_from_name(name);
        if (!k) {
            r.skip("no key '" + name + "' (a to z, 0 to 9, space, tab, backspace, f1 to f12, the arrows)");
            continue;
        }
        named.keys.push_back(k->usage);
    }
    r.keys_named.insert_or_assign(target_rank(target), std::move(named));
}

// Likewise for [gamepad]; a game key the section does not name keeps its default buttons, but a
// button named for another game key leaves it.
void pad_value(Reading& r, const host::Setting& s, const std::string& v) {
    const host::ScanCode target = host::game_key_target(s.game_key);
    Reading::Named named{r.index, target, {}, {}};
    for (const std::string& name : list_of(v)) {
        const auto src = host::pad_source_from_name(name);
        if (!src) {
            r.skip("no gamepad button or axis '" + name + "' (a, b, x, y, back, start, dpleft, leftx-, ...)");
            continue;
        }
        named.pads.push_back(*src);
    }
    r.pads_named.insert_or_assign(target_rank(target), std::move(named));
}

// The bindings the last lines give, the later line first to lose nothing of what it names.
void bind_named(Reading& r) {
    const auto in_line_order = [](const std::map<int, Reading::Named>& m) {
        std::vector<const Reading::Named*> v;
        for (const auto& [rank, n] : m) v.push_back(&n);
        std::sort(v.begin(), v.end(), [](const auto* a, const auto* b) { return a->index < b->index; });
        return v;
    };
    auto& keys = r.s.keys;
    for (const Reading::Named* n : in_line_order(r.keys_named)) {
        for (const int usage : n->keys) {
            std::erase_if(keys, [&](const KeyBinding& b) { return b.usage == usage; });
            keys.push_back({usage, n->target});
        }
    }
    auto& pads = r.s.pad.bindings;
    for (const auto& entry : r.pads_named) {
        const host::ScanCode named = entry.second.target;
        std::erase_if(pads, [named](const host::PadBinding& b) { return b.target == named; });
    }
    for (const Reading::Named* n : in_line_order(r.pads_named)) {
        for (const host::PadSource& src : n->pads) {
            std::erase_if(pads, [&](const host::PadBinding& b) { return b.source == src; });
            pads.push_back({src, n->target});
        }
    }
}

// One line NAME = VALUE of a section, read as its declared setting says.
void entry(Reading& r, const std::string& sec, const std::string& key, const std::string& v) {
    const host::Setting* s = host::find_setting(sec, key);
    if (s == nullptr) {
        if (const std::string keys = game_keys_of(sec); !keys.empty())
            return r.warn("no game key '" + key + "' to bind (" + keys + ")");
        return r.warn("no setting '" + key + "'" + (sec.empty() ? std::string(" outside a section") : " in [" + sec + "]"));
    }
    switch (s->kind) {
    case Kind::toggle: {
        const auto b = on_off(v);
        if (!b) return r.warn(key + " is on or off, not '" + v + "'");
        return s->set(r.s, *b ? "on" : "off");
    }
    case Kind::choice:
        for (const host::Setting::Word& w : s->words)
            if (v == w.file) return s->set(r.s, v);
        return r.warn(key + " is " + words_of(*s) + ", not '" + v + "'");
    case Kind::number: {
        const auto n = host::parse_whole<int>(v, s->lo, s->hi, host::Sign::allowed);
        if (!n)
            return r.warn(key + " is a whole number" + (s->unit.empty() ? "" : " of " + s->unit) + " from " + std::to_string(s->lo) +
                          " to " + std::to_string(s->hi) + ", not '" + v + "'");
        return s->set(r.s, std::to_string(*n));
    }
    case Kind::button: {
        if (v == "none" || v.empty()) return s->set(r.s, "none");
        const auto src = host::pad_source_from_name(v);
        if (!src || src->kind != host::PadSource::Kind::Button)
            return r.warn(key + " is a gamepad button (y, x, leftshoulder...) or none, not '" + v + "'");
        return s->set(r.s, host::pad_source_name(*src));
    }
    case Kind::keys: return keys_value(r, *s, v);
    case Kind::pad: return pad_value(r, *s, v);
    }
}

Reading read_document(const IniDocument& doc, std::vector<std::string>& warnings) {
    Reading r;
    r.warnings = &warnings;
    const auto& lines = doc.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniDocument::Line& l = lines[i];
        r.line = l.number;
        r.index = i;
        r.ok = true;
        if (l.kind == IniDocument::Line::Kind::damaged) {
            r.warn("not a setting (NAME = VALUE) nor a [section]; skipped");
        } else if (l.kind == IniDocument::Line::Kind::entry) {
            entry(r, l.section, l.key, std::string(l.value()));
            if (r.ok) r.source[item_id(l.section, l.key)] = i;
        }
    }
    bind_named(r);
    // A size needs both sides: one alone leaves the first window's size to the desktop.
    if (r.s.size.w == 0 || r.s.size.h == 0) r.s.size = {};
    // Bindings in the order of the game keys, each game key's in the order the file gives them,
    // so that what is written reads back as the very same settings.
    const auto by_target = [](const auto& a, const auto& b) { return target_rank(a.target) < target_rank(b.target); };
    std::stable_sort(r.s.keys.begin(), r.s.keys.end(), by_target);
    std::stable_sort(r.s.pad.bindings.begin(), r.s.pad.bindings.end(), by_target);
    return r;
}

std::string shown_path(const std::filesystem::path& path) { return printable(os::utf8_of(path)); }

// The file's text, when it is a plain file that may be read: opened without waiting, so that a
// pipe in its place holds nothing up.
enum class Got { text, missing, refused };
Got read_text(const std::filesystem::path& path, std::string& text, std::string& why) {
    os::ReadFailure failure = os::ReadFailure::none;
    std::FILE* const f = os::open_for_reading(os::utf8_of(path), &failure, &why);
    if (f == nullptr) {
        // Not there, or a folder on the way to it is a file: nothing to keep, only to make.
        if (failure == os::ReadFailure::missing) return Got::missing;
        if (failure == os::ReadFailure::folder) why = "a folder, not a settings file";
        return Got::refused;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, &std::fclose);
    text.assign(kLargest + 1, '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    if (std::ferror(f)) {
        why = std::strerror(errno);
        return Got::refused;
    }
    text.resize(got);
    if (got > kLargest) {
        why = "larger than a settings file can be";
        return Got::refused;
    }
    return Got::text;
}

}  // namespace

Settings parse_settings(std::string_view text, std::vector<std::string>& warnings) {
    return read_document(IniDocument::parse(text), warnings).s;
}

std::string edit_settings(std::string_view text, const Settings& before, const Settings& after) {
    IniDocument doc = IniDocument::parse(text);
    std::vector<std::string> warnings;
    // What each setting is to read as afterwards: what changed from `before` to `after` as
    // `after` has it, everything else as the text says now (another game may have saved since).
    const Reading start = read_document(doc, warnings);
    std::vector<std::optional<std::string>> want;
    const auto& items = host::declared();
    for (const host::Setting& item : items) {
        const auto was = item.get(before), now = item.get(after);
        want.push_back(now && was != now ? now : item.get(start.s));
    }
    // A key a line names leaves the game key an earlier line gave it: one change can thus move
    // another setting's meaning. Each round puts right what does not yet read as wanted, on the
    // line that gives it, or on a new line under its section; a line the game refused stays as
    // the player wrote it, and the new one after it holds.
    for (int round = 0; round < 8; ++round) {
        warnings.clear();
        Reading r = read_document(doc, warnings);
        bool settled = true;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const host::Setting& item = items[k];
            if (!want[k] || item.get(r.s) == want[k]) continue;
            settled = false;
            const std::string id = item_id(item.section, item.key);
            if (const auto at = r.source.find(id); at != r.source.end()) {
                doc.set_value(at->second, *want[k]);
                continue;
            }
            const std::size_t put = doc.append(item.section, item.key, *want[k]);
            for (auto& [other, line] : r.source)
                if (line >= put) ++line;
            r.source[id] = put;
        }
        if (settled) break;
    }
    return doc.text();
}

std::string format_settings(const Settings& s) {
    std::string o =
        "# pipewell's remembered choices. The window's lines change as you play; edit the rest freely:\n"
        "# your comments and lines are kept as you write them.\n"
        "# The command line (see pipewell --help) overrides them for one run.\n";
    const char* section = nullptr;
    for (const host::Setting& item : host::declared()) {
        if (section == nullptr || std::string_view(section) != item.section) {
            section = item.section;
            o += std::string("\n[") + section + "]\n";
        }
        o += item.comment;
        const auto value = item.get(s);
        // A game key with no extra keys has no line: the comment above says how to give it some.
        if (value && !(item.kind == Kind::keys && value->empty())) o += item.key + " = " + *value + "\n";
    }
    return o;
}

std::filesystem::path settings_path() {
    const std::string xdg = os::env("XDG_CONFIG_HOME").value_or(std::string());
    if (!xdg.empty() && xdg[0] == '/') return os::path_of(xdg) / "pipewell" / "pipewell.ini";
    // Where the system has a folder of its own for programs' files (Windows' %APPDATA%), beside
    // the player's table.
    if (const std::string app = os::app_data_folder(); !app.empty()) return os::path_of(app) / "pipewell" / "pipewell.ini";
    // The same home as the player's data folder: $HOME, else the account's own.
    const std::string home = os::home_folder();
    if (!home.empty()) return os::path_of(home) / ".config" / "pipewell" / "pipewell.ini";
    return {};
}

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {
    if (path_.empty()) return;
    std::string text, why;
    switch (read_text(path_, text, why)) {
    case Got::missing:
        return;
    case Got::refused:
        // Whatever is there is the player's: it is neither read nor written over this run.
        writable_ = false;
        std::fprintf(stderr, "pipewell: cannot read %s: %s; playing with the defaults, and the settings are not saved\n",
                     shown_path(path_).c_str(), printable(why).c_str());
        return;
    case Got::text:
        break;
    }
    existed_ = true;
    std::vector<std::string> warnings;
    read_ = parse_settings(text, warnings);
    const std::string where = shown_path(path_);
    for (std::size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i)
        std::fprintf(stderr, "pipewell: %s:%s\n", where.c_str(), warnings[i].c_str());
    if (warnings.size() > kWarningsShown)
        std::fprintf(stderr, "pipewell: %s: %zu more lines the game could not use\n", where.c_str(), warnings.size() - kWarningsShown);
}

bool SettingsFile::save(const Settings& s, std::string& why) {
    if (!writable_) return true;  // said at the start
    if (path_.empty()) {
        why = "there is no home folder (HOME is not set and the account names none); set HOME or XDG_CONFIG_HOME";
        return false;
    }
    // A file that was there and keeps what it said is not touched at all.
    if (existed_ && s == read_) return true;
    if (!os::make_folders(os::utf8_of(path_.parent_path()), &why)) return false;
    // Read again under the lock: another game may have saved its own changes since.
    const os::Lock lock(os::utf8_of(path_), kLockWait);
    if (!lock.held()) {
        why = lock.why();
        return false;
    }
    std::string text;
    std::string unread;
    std::string out;
    switch (read_text(path_, text, unread)) {
    case Got::missing:
        // A first file says what each setting is; one the player removed while playing gets
        // only what changed.
        out = existed_ ? edit_settings("", read_, s) : format_settings(s);
        break;
    case Got::refused:
        why = printable(unread) + "; left as it is";
        return false;
    case Got::text:
        out = edit_settings(text, read_, s);
        if (out == text) {
            read_ = s;
            existed_ = true;
            return true;
        }
        break;
    }
    if (!os::replace_file(os::utf8_of(path_), out.data(), out.size(), &why)) return false;
    read_ = s;
    existed_ = true;
    return true;
}

}  // namespace app
