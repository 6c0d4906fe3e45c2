/*
 * Holds the names of game keys, keyboard keys and pad sources, both as shown on the screen and as
 * kept in the settings, and decides which presses may be bound. The menu asks host_key and
 * bindable_key before it stores a key and uses the labels in its messages, while the settings code
 * uses the file names to find each game key's scan code.
 */
#include "host/options/names.hpp"

#include <array>

#include "host/keymap.hpp"

namespace host::options {
namespace {

// The label names what the key does in the game, so it can differ from the key's own name: Turn
// sits on the up arrow.
struct GameKeyRow {
    std::string_view label, file;
    int usage;
};
// Usages of the arrows, Enter and Escape (SDL's scan codes, the keyboard table's numbers).
constexpr std::array<GameKeyRow, kGameKeys> kGameKeyRows{{
    {"Left", "left", 80}, {"Right", "right", 79}, {"Turn", "up", 82}, {"Drop", "down", 81}, {"Enter", "enter", 40}, {"Escape", "esc", 41}}};

constexpr int kF1 = 58, kF11 = 68;

struct PadName {
    std::string_view file, label;
};
// Bindings hold the file name; the label is only for show. The trailing + or - on sticks and
// triggers carries meaning, as the menu uses it to refuse them for the letters.
constexpr PadName kPadNames[] = {
    {"a", "A"}, {"b", "B"}, {"x", "X"}, {"y", "Y"}, {"back", "Back"}, {"guide", "Guide"}, {"start", "Start"},
    {"leftstick", "L-Click"}, {"rightstick", "R-Click"}, {"leftshoulder", "LB"}, {"rightshoulder", "RB"},
    {"dpup", "D-Up"}, {"dpdown", "D-Down"}, {"dpleft", "D-Left"}, {"dpright", "D-Right"}, {"misc1", "Misc"},
    {"paddle1", "Paddle 1"}, {"paddle2", "Paddle 2"}, {"paddle3", "Paddle 3"}, {"paddle4", "Paddle 4"},
    {"touchpad", "Touchpad"},
    {"leftx-", "Stick Left"}, {"leftx+", "Stick Right"}, {"lefty-", "Stick Up"}, {"lefty+", "Stick Down"},
    {"rightx-", "R-Stick Left"}, {"rightx+", "R-Stick Right"}, {"righty-", "R-Stick Up"}, {"righty+", "R-Stick Down"},
    {"lefttrigger+", "LT"}, {"righttrigger+", "RT"},
};

}  // namespace

// The enum value is the row number and is not checked, so k must be below kGameKeys and the rows
// must keep the enum's order.
std::string_view game_key_label(GameKey k) { return kGameKeyRows[static_cast<std::size_t>(k)].label; }
int game_key_usage(GameKey k) { return kGameKeyRows[static_cast<std::size_t>(k)].usage; }
std::string_view game_key_file_name(GameKey k) { return kGameKeyRows[static_cast<std::size_t>(k)].file; }

bool host_key(int usage) { return usage == kF1 || usage == kF11 || usage == usb::kF12 || usage == usb::kPrintScreen; }

bool bindable_key(int usage) {
    if (host_key(usage)) return false;
    // The file names keys by the replay scripts' names; a key without one could not be kept.
    static constexpr const char* kNamed[] = {"esc", "enter", "backspace", "tab", "space", "left", "right", "up", "down",
                                             "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"};
    // Each lookup is dereferenced at once, so a name may be added here only if key_from_name knows
    // it.
    for (const char* n : kNamed)
        if (key_from_name(n)->usage == usage) return true;
    for (char c : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789"))
        if (key_from_name(std::string(1, c))->usage == usage) return true;
    return false;
}

// Must give text for any usage, since the menu also names keys it refuses.
std::string key_label(int usage) {
    // The arrows for Turn and Drop, and Escape, get their keyboard names here instead of the
    // game's labels.
    for (const auto& row : kGameKeyRows)
        if (row.usage == usage) return row.usage == 82 ? "Up" : row.usage == 81 ? "Down" : row.usage == 41 ? "Esc" : std::string(row.label);
    struct Named {
        int usage;
        const char* label;
    };
    static constexpr Named kNames[] = {{42, "Backspace"}, {43, "Tab"}, {44, "Space"}, {76, "Delete"}, {75, "PageUp"},
                                       {78, "PageDown"}, {usb::kPrintScreen, "PrintScreen"}, {usb::kKeypadEnter, "Pad Enter"}};
    for (const Named& n : kNames)
        if (n.usage == usage) return n.label;
    // Letters run from 4 for A to 29 for Z. Digits start with 1 at 30 and end with 0 at 39, after
    // 9, so zero needs its own line.
    if (usage >= 4 && usage <= 29) return std::string(1, static_cast<char>('A' + (usage - 4)));
    if (usage >= 30 && usage <= 38) return std::string(1, static_cast<char>('1' + (usage - 30)));
    if (usage == 39) return "0";
    // F keys are numbered from F1 at 58, so 68 gives 68 - 58 + 1 = 11, F11.
    if (usage >= kF1 && usage <= usb::kF12) return "F" + std::to_string(usage - kF1 + 1);
    return "Key " + std::to_string(usage);
}

// A source not in the table is shown by its file name, so a binding never appears blank for want
// of a label.
std::string pad_label(std::string_view source) {
    for (const PadName& n : kPadNames)
        if (n.file == source) return std::string(n.label);
    return std::string(source);
}

bool pad_host_source(std::string_view source) { return source == "guide"; }

}  // namespace host::options
