/*
 * Builds one table of settings, each holding get and set functions that turn a part of a Choices
 * into file text and back, and the helpers that read and replace key and pad bindings. declared()
 * makes the table on its first call; defaults() then feeds the non-empty fallbacks through set
 * into a blank Choices, and the default constructors copy the result. Code that runs while the
 * table or the defaults are being made must therefore start from the Blank constructors, or it
 * would re-enter a static still being initialised. Bindings stay grouped by game key because both
 * set_keys and set_pad go through replace.
 */
#include "host/choices.hpp"

#include <algorithm>
#include <map>

#include "host/number.hpp"
#include "host/window_size.hpp"

namespace host {
namespace {

using options::GameKey;
using options::Page;
using K = Setting::Kind;
using V = std::optional<std::string>;

// Fills what the kinds have in common and leaves get and set empty. The caller must assign both
// before the setting joins the table: defaults(), copy_setting and same_setting call them without
// a test, and calling an empty std::function throws.
Setting declare(const char* section, std::string key, K kind, std::string fallback, std::string comment, std::string label,
                Page page = Page::General) {
    Setting s;
    s.section = section;
    s.key = std::move(key);
    s.kind = kind;
    s.fallback = std::move(fallback);
    s.comment = std::move(comment);
    s.label = std::move(label);
    s.page = page;
    return s;
}

const char* on_off(bool b) { return b ? "on" : "off"; }
// Made when asked, never a global: a Choices made at a program's start (the page's) reads them.
std::vector<Setting::Word> on_off_words() { return {{"off", "Off"}, {"on", "On"}}; }

// Text that does not parse becomes 0, and a setting's lo and hi are not applied here, so the range
// has to be checked before set is called. The sign is allowed for the window's x and y, which may
// be negative.
int number(const std::string& v) { return parse_whole<int>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), Sign::allowed).value_or(0); }

// Splits at commas, trims spaces and tabs, and drops empty items: "a, ,b" gives a and b, and an
// empty text gives an empty list.
std::vector<std::string> list_of(std::string_view v) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // After a trailing comma start equals the size, where substr is still valid and gives an empty
    // item; the missing next comma then ends the loop.
    while (start <= v.size()) {
        const auto comma = v.find(',', start);
        std::string_view item = v.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (!item.empty()) out.emplace_back(item);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// Empty names are left out, which is how a key without a file name disappears from the text. The
// separator depends on what has been written so far, so a skipped first name leaves no leading
// comma.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        if (!n.empty()) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The member pointer lets one pair of lambdas serve any bool directly in Choices. Reading is
// strict: only "on" gives true, and other text gives false.
Setting toggle(const char* section, std::string key, bool Choices::*field, bool fallback, std::string label, std::string comment = {}) {
    Setting s = declare(section, std::move(key), K::toggle, on_off(fallback), std::move(comment), std::move(label));
    s.words = on_off_words();
    s.get = [field](const Choices& c) -> V { return on_off(c.*field); };
    s.set = [field](Choices& c, const std::string& v) { c.*field = v == "on"; };
    return s;
}

// For the window's size and position. The fallback is empty, so defaults() leaves these as the
// blank Choices has them, and the empty label keeps them off the options screen.
Setting place(std::string key, int lo, int hi, std::function<V(const Choices&)> get, std::function<void(Choices&, int)> set) {
    Setting s = declare("window", std::move(key), K::number, "", "", "");
    s.lo = lo;
    s.hi = hi;
    s.unit = "pixels";
    s.get = std::move(get);
    s.set = [set = std::move(set)](Choices& c, const std::string& v) { set(c, number(v)); };
    return s;
}

// The game keys in the order the file and the screens list them, with the buttons each has
// until the player says otherwise: the D-pad and the left stick sideways move, D-pad up or A
// turns, D-pad down or B drops, Start is Enter, Back is Escape.
struct GameKeyDefault {
    GameKey key;
    // A comma-separated list in the settings file's own form; it becomes the setting's fallback
    // and is split by list_of when the defaults are read.
    const char* pad;
};
constexpr GameKeyDefault kGameKeyDefaults[] = {
    {GameKey::Left, "dpleft, leftx-"}, {GameKey::Right, "dpright, leftx+"}, {GameKey::Turn, "dpup, a"},
    {GameKey::Drop, "dpdown, b"},      {GameKey::Enter, "start"},           {GameKey::Escape, "back"},
};

// The order of the push_backs is the order of the table, and so of the file and, within equal
// `after`, of the screen. The lambdas capture by value, because they live in the table long after
// this function's locals are gone.
std::vector<Setting> make_declared() {
    std::vector<Setting> all;
    all.push_back(toggle("window", "fullscreen", &Choices::fullscreen, false, "Full screen"));
    // Width and height are written together or not at all: with 640 x 0 both getters return
    // nothing.
    const auto sized = [](const Choices& c) { return c.size.w > 0 && c.size.h > 0; };
    all.push_back(place("width", 0, kLargestWindow, [sized](const Choices& c) { return sized(c) ? V(std::to_string(c.size.w)) : V(); },
                        [](Choices& c, int n) { c.size.w = n; }));
    all.push_back(place("height", 0, kLargestWindow, [sized](const Choices& c) { return sized(c) ? V(std::to_string(c.size.h)) : V(); },
                        [](Choices& c, int n) { c.size.h = n; }));
    // Either coordinate turns has_position on, and from then on both are written; the one not
    // given keeps the value it had, 0 in a blank Choices.
    all.push_back(place("x", -100000, 100000, [](const Choices& c) { return c.has_position ? V(std::to_string(c.x)) : V(); },
                        [](Choices& c, int n) { c.x = n, c.has_position = true; }));
    all.push_back(place("y", -100000, 100000, [](const Choices& c) { return c.has_position ? V(std::to_string(c.y)) : V(); },
                        [](Choices& c, int n) { c.y = n, c.has_position = true; }));
    {
        Setting s = declare("window", "scale", K::choice, "sharp", "# sharp, nearest or integer\n", "Scale");
        s.words = {{"sharp", "Sharp"}, {"nearest", "Nearest"}, {"integer", "Integer"}};
        s.get = [](const Choices& c) -> V {
            return c.view.scale == ScaleMode::Nearest ? "nearest" : c.view.scale == ScaleMode::Integer ? "integer" : "sharp";
        };
        // A word that is neither nearest nor integer gives Sharp, the same mode that get writes
        // for whatever is left over.
        s.set = [](Choices& c, const std::string& v) {
            c.view.scale = v == "nearest" ? ScaleMode::Nearest : v == "integer" ? ScaleMode::Integer : ScaleMode::Sharp;
        };
        all.push_back(std::move(s));
    }
    {
        // Built by hand because toggle() takes a member of Choices itself and this flag lies
        // inside view. The words keep the order off, then on.
        Setting s = declare("window", "aspect", K::toggle, "on", "# on: the 4:3 picture of the monitor; off: square pixels\n", "Aspect");
        s.words = {{"off", "Square pixels"}, {"on", "4:3"}};
        s.get = [](const Choices& c) -> V { return on_off(c.view.aspect); };
        s.set = [](Choices& c, const std::string& v) { c.view.aspect = v == "on"; };
        all.push_back(std::move(s));
    }
    all.push_back(toggle("window", "pause_on_focus_loss", &Choices::pause_on_focus_loss, true, "Pause when away"));
    all.push_back(toggle("input", "tap_assist", &Choices::tap_assist, false, "Tap assist",
                         "# on: every sideways tap moves the piece one column, however short\n"));
    {
        Setting s = toggle("game", "record", &Choices::record, false, "Record games",
                           "# on: every game is kept as a recording, recording-NNNN.txt in the data folder\n"
                           "# (play one again with pipewell-replay, watch it with pipewell --watch)\n");
        s.needs_recordings = true;
        // A game is recorded from its start: the choice counts from the next start of the program.
        s.said_on = "Games are recorded from the next start";
        s.said_off = "No recordings from the next start";
        all.push_back(std::move(s));
    }
    {
        // The oldest of the game's own recordings go once there are more than this.
        Setting s = declare("game", "keep_recordings", K::number, "100",
                            "# with record = on, only the newest this many recordings are kept (1 to 9999)\n", "");
        s.needs_recordings = true;
        s.lo = 1;
        s.hi = 9999;
        s.step = 10;
        s.get = [](const Choices& c) -> V { return std::to_string(c.keep_recordings); };
        s.set = [](Choices& c, const std::string& v) { c.keep_recordings = number(v); };
        all.push_back(std::move(s));
    }
    for (const GameKeyDefault& d : kGameKeyDefaults) {
        Setting s = declare("keys", std::string(options::game_key_file_name(d.key)), K::keys, "", "",
                  std::string(options::game_key_label(d.key)), Page::Keys);
        // The explanation hangs on the first entry of kGameKeyDefaults, so that it stands once,
        // above the whole group. If the order there changes, this test must follow; the gamepad
        // loop below has the same tie.
        if (d.key == GameKey::Left)
            s.comment = "# More keys for a game key, besides the arrows, Enter and Escape; for example\n"
                        "# left = a  right = d  up = w  down = s\n";
        s.game_key = d.key;
        s.get = [k = d.key](const Choices& c) -> V {
            std::vector<std::string> names;
            for (const int usage : keys_of(c, k)) names.push_back(key_file_name(usage));
            return joined(names);
        };
        // The text replaces the game key's whole list. Unknown names are passed over, and an empty
        // text leaves the game key with no extra keys.
        s.set = [k = d.key](Choices& c, const std::string& v) {
            std::vector<int> usages;
            for (const std::string& name : list_of(v))
                if (const auto key = key_from_name(name)) usages.push_back(key->usage);
            set_keys(c, k, usages);
        };
        all.push_back(std::move(s));
    }
    // A second loop rather than one shared with the keys, so that each section's entries stay
    // together in the table. Here the fallback is not empty: "dpleft, leftx-" becomes two
    // bindings, both with Left's target.
    for (const GameKeyDefault& d : kGameKeyDefaults) {
        Setting s = declare("gamepad", std::string(options::game_key_file_name(d.key)), K::pad, d.pad, "",
                  std::string(options::game_key_label(d.key)), Page::Pad);
        if (d.key == GameKey::Left)
            s.comment = "# SDL's button names (a, b, x, y, back, start, leftshoulder, dpup, dpdown...) and axes with a\n"
                        "# direction (leftx-, leftx+, lefty-, righty+...); a game key not named keeps its defaults\n";
        s.game_key = d.key;
        s.get = [k = d.key](const Choices& c) -> V { return joined(pad_of(c, k)); };
        s.set = [k = d.key](Choices& c, const std::string& v) { set_pad(c, k, list_of(v)); };
        all.push_back(std::move(s));
    }
    {
        // Of 32767: a resting stick never moves a piece.
        Setting s = declare("gamepad", "dead_zone", K::number, "8000", "", "Dead zone", Page::Pad);
        s.after = 1;  // below the letters' button on the screen
        s.lo = 1;
        s.hi = 32000;
        s.step = 1000;
        s.get = [](const Choices& c) -> V { return std::to_string(c.pad.dead_zone); };
        s.set = [](Choices& c, const std::string& v) { c.pad.dead_zone = number(v); };
        // Adding 16383, half of 32767, rounds to the nearest percent: 32000 shows as 98%, where
        // plain division would give 97%. At the upper limit the product is 3200000, well inside an
        // int.
        s.shown = [](int n) { return std::to_string(n) + " (" + std::to_string((n * 100 + 16383) / 32767) + "%)"; };
        all.push_back(std::move(s));
    }
    {
        Setting s = declare("gamepad", "letters", K::button, "y",
                  "# the button that opens the letter picker, to type a name with the pad (none: no button)\n", "Letters", Page::Pad);
        // An empty name means no button; the word "none" stands for it in the text, and set turns
        // it back.
        s.get = [](const Choices& c) -> V { return c.pad.letters.empty() ? "none" : c.pad.letters; };
        s.set = [](Choices& c, const std::string& v) { c.pad.letters = v == "none" ? "" : v; };
        all.push_back(std::move(s));
    }
    return all;
}

const Choices& defaults() {
    static const Choices d = [] {
        // It has to be the blank constructor: the default one calls defaults() and would re-enter
        // this initialisation. Settings with an empty fallback keep the blank value, so there is
        // no size, position or extra key.
        Choices c{Choices::Blank{}};
        for (const Setting& s : declared())
            if (!s.fallback.empty()) s.set(c, s.fallback);
        return c;
    }();
    return d;
}

// A target's place among the game keys by enum value. A target that belongs to no game key ranks
// after them all and so sorts to the end.
int rank(ScanCode target) {
    for (int k = 0; k < options::kGameKeys; ++k)
        if (game_key_target(static_cast<GameKey>(k)) == target) return k;
    return options::kGameKeys;
}

// A game key's bindings replaced, the list kept in the order of the game keys.
template <typename Binding, typename Make>
void replace(std::vector<Binding>& list, GameKey k, const Make& make) {
    const ScanCode target = game_key_target(k);
    std::erase_if(list, [target](const Binding& b) { return b.target == target; });
    make(list, target);
    // The new bindings were appended at the end; the sort moves them to their game key's place,
    // and being stable it keeps the order they were given in. Bindings of the other keys keep
    // their order too.
    std::stable_sort(list.begin(), list.end(), [](const Binding& a, const Binding& b) { return rank(a.target) < rank(b.target); });
}

}  // namespace

Choices::Choices() : Choices(defaults()) {}

// The members' own initialisers do the work. pad names PadConfig::Blank there because PadConfig's
// default constructor would ask defaults() for its value.
Choices::Choices(Blank /*blank*/) {}

PadConfig::PadConfig() : PadConfig(defaults().pad) {}

std::vector<PadBinding> PadConfig::default_bindings() { return defaults().pad.bindings; }

namespace options {
std::string_view page_title(Page p) {
    switch (p) {
    case Page::General: return "General";
    case Page::Keys: return "Keys";
    case Page::Pad: return "Pad";
    case Page::Recordings: return "Recordings";
    }
    // Reached only by a value outside the enum. Without a default case a compiler can warn when a
    // page is added and has no title.
    return "";
}
}  // namespace options

// The vector is not changed once made, so the pointers that find_setting and page_settings hand
// out into it stay valid while the program runs.
const std::vector<Setting>& declared() {
    static const std::vector<Setting> all = make_declared();
    return all;
}

// The section is needed as well as the key, since the keys and gamepad sections use the same game
// key names. Null when there is no such setting.
const Setting* find_setting(std::string_view section, std::string_view key) {
    for (const Setting& s : declared())
        if (section == s.section && key == s.key) return &s;
    return nullptr;
}

std::vector<const Setting*> page_settings(options::Page p, bool keeps_recordings) {
    std::vector<const Setting*> out;
    for (const Setting& s : declared())
        if (s.on_screen() && s.page == p && (keeps_recordings || !s.needs_recordings)) out.push_back(&s);
    // Stable, so equal `after` keeps the table's order. On the Pad page dead_zone is declared
    // before letters, but its 1 against their 0 moves it to the end.
    std::stable_sort(out.begin(), out.end(), [](const Setting* a, const Setting* b) { return a->after < b->after; });
    return out;
}

// Keys and pad are copied as lists, not through get's text, which would lose a key that has no
// file name. For the other kinds, a get that returns nothing leaves `to` as it was: an unknown
// window size does not wipe a known one.
void copy_setting(const Setting& s, Choices& to, const Choices& from) {
    switch (s.kind) {
    case K::keys: return set_keys(to, s.game_key, keys_of(from, s.game_key));
    case K::pad: return set_pad(to, s.game_key, pad_of(from, s.game_key));
    default:
        if (const auto v = s.get(from)) s.set(to, *v);
    }
}

// True when the two agree. Lists are compared in order, so the same keys in another order count as
// a change; for the other kinds two absent values are equal.
bool same_setting(const Setting& s, const Choices& a, const Choices& b) {
    switch (s.kind) {
    case K::keys: return keys_of(a, s.game_key) == keys_of(b, s.game_key);
    case K::pad: return pad_of(a, s.game_key) == pad_of(b, s.game_key);
    default: return s.get(a) == s.get(b);
    }
}

// Relies on each game key's file name also being a name that key_from_name knows, as the result is
// used without a test. A new game key needs such a name.
ScanCode game_key_target(GameKey k) { return key_from_name(options::game_key_file_name(k))->key; }

std::vector<int> keys_of(const Choices& c, GameKey k) {
    std::vector<int> out;
    for (const KeyBinding& b : c.keys)
        if (b.target == game_key_target(k)) out.push_back(b.usage);
    return out;
}

void set_keys(Choices& c, GameKey k, const std::vector<int>& usages) {
    replace(c.keys, k, [&](std::vector<KeyBinding>& list, ScanCode target) {
        for (const int u : usages) list.push_back({u, target});
    });
}

std::vector<std::string> pad_of(const Choices& c, GameKey k) {
    std::vector<std::string> out;
    for (const PadBinding& b : c.pad.bindings)
        if (b.target == game_key_target(k)) out.push_back(pad_source_name(b.source));
    return out;
}

// Names that pad_source_from_name does not know are skipped, but the old bindings go in any case,
// so a list of unknown names leaves the game key without a pad source.
void set_pad(Choices& c, GameKey k, const std::vector<std::string>& sources) {
    replace(c.pad.bindings, k, [&](std::vector<PadBinding>& list, ScanCode target) {
        for (const std::string& name : sources)
            if (const auto src = pad_source_from_name(name)) list.push_back({*src, target});
    });
}

std::string key_file_name(int usage) {
    static const std::map<int, std::string> names = [] {
        std::map<int, std::string> m;
        // emplace keeps the first name for a usage, so if two names meant the same key, the
        // earlier in this order would be written. Each name added must be known to key_from_name.
        const auto add = [&m](const std::string& n) { m.emplace(key_from_name(n)->usage, n); };
        for (const char* n : {"left", "right", "up", "down", "enter", "esc", "backspace", "tab", "space"}) add(n);
        for (char c = 'a'; c <= 'z'; ++c) add(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) add(std::string(1, c));
        for (int f = 1; f <= 12; ++f) add("f" + std::to_string(f));
        return m;
    }();
    const auto it = names.find(usage);
    // The empty result for a key outside the table is what joined() later drops.
    return it != names.end() ? it->second : std::string();
}

}  // namespace host
