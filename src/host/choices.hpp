// The player's choices, each declared once: its section and name in the settings file, its default,
// the values it takes, the comment a first file gives it, and its label and page on the options
// screen. The settings file's reader, its in-place writer and its first text, the options screen's
// lines and its "Back to defaults", and what a window or the page applies all go by this one list
// (`declared()`, in choices.cpp); a new setting is one entry there and the code that uses it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/geometry.hpp"
#include "host/keymap.hpp"
#include "host/options/names.hpp"
#include "host/pad_binding.hpp"

namespace host {

// A physical key (a USB usage, SDL's scan code) that sends another key's scan codes.
struct KeyBinding {
    int usage = 0;
    ScanCode target;
    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

// Everything the settings file keeps. A default-made one holds the declared defaults.
struct Choices {
    // Each zero or empty as made blank; the declared defaults are read into them.
    bool fullscreen{};
    Size size;            // 0 x 0: the first window's size is chosen from the desktop
    bool has_position{};  // else centred
    int x{}, y{};         // where the window's frame goes
    ViewOptions view;
    bool pause_on_focus_loss{};
    bool tap_assist{};
    bool record{};                 // every game kept as recording-NNNN.txt in the data folder
    int keep_recordings{};         // and only the newest this many of them
    std::vector<KeyBinding> keys;  // none: the arrows, Enter and Escape as they are; in game-key order
    PadConfig pad{PadConfig::Blank{}};

    Choices();
    struct Blank {};
    explicit Choices(Blank /*blank*/);  // every value zero or empty, no bindings: what the defaults are read into
    friend bool operator==(const Choices&, const Choices&) = default;
};

namespace options {
// The options screen's pages, in the order of its tabs.
// Recordings: the kept recordings, to watch one (only where the host keeps recordings).
enum class Page { General, Keys, Pad, Recordings };
inline constexpr int kPages = 4;
std::string_view page_title(Page p);
}  // namespace options

// One setting.
struct Setting {
    enum class Kind {
        toggle,  // on or off
        choice,  // one of a few words
        number,  // a whole number from lo to hi
        keys,    // the extra keys of a game key, by the replay scripts' key names
        pad,     // the pad buttons and stick directions of a game key
        button,  // one pad button, or none
    };
    struct Word {
        std::string file, shown;  // as the file writes it, as the options screen shows it
    };
    const char* section = "";
    std::string key;
    Kind kind = Kind::toggle;
    std::string fallback;  // the default, as the file writes it
    std::string comment;   // the lines a first file gives above it, each with its "# " and newline
    std::string label;     // on the options screen; empty: not shown there
    options::Page page = options::Page::General;
    int after = 0;  // on its page, below the settings of a lower one (else in the file's order)
    std::vector<Word> words;       // toggle: off then on; choice: each word
    int lo = 0, hi = 0, step = 1;  // number: the range, and the screen's step
    std::string unit;              // number: what it counts ("pixels"), for the file's warning
    options::GameKey game_key = options::GameKey::Left;  // keys, pad
    bool needs_recordings = false;  // offered only where the host keeps recordings
    std::string said_on, said_off;  // toggle: what the screen says on a change
    // Its value in a Choices as the file writes it (nothing: not written, as a window size not
    // known yet), and a value the reader took, written into a Choices. Keys and pad: the game
    // key's whole list.
    std::function<std::optional<std::string>(const Choices&)> get;
    std::function<void(Choices&, const std::string&)> set;
    // Number: the value as the screen shows it; none: the number alone.
    std::function<std::string(int)> shown;

    bool on_screen() const { return !label.empty(); }
    bool slotted() const { return kind == Kind::keys || kind == Kind::pad || kind == Kind::button; }
};

// Every setting, in the order of the first file (and of each options page).
const std::vector<Setting>& declared();
const Setting* find_setting(std::string_view section, std::string_view key);
// The settings of one page of the options screen, in order of `after` and then of the file (those needing recordings only where
// the host keeps them).
std::vector<const Setting*> page_settings(options::Page p, bool keeps_recordings);

// One setting of `from` put into `to`, the rest of `to` as it was.
void copy_setting(const Setting& s, Choices& to, const Choices& from);
// Whether two Choices differ in one setting.
bool same_setting(const Setting& s, const Choices& a, const Choices& b);

// A game key's bindings: its extra keys by usage, its pad sources by the file's names, in order.
ScanCode game_key_target(options::GameKey k);
std::vector<int> keys_of(const Choices& c, options::GameKey k);
void set_keys(Choices& c, options::GameKey k, const std::vector<int>& usages);
std::vector<std::string> pad_of(const Choices& c, options::GameKey k);
void set_pad(Choices& c, options::GameKey k, const std::vector<std::string>& sources);

// The file's key names (those the replay scripts use); empty for a key it cannot name.
std::string key_file_name(int usage);

}  // namespace host
