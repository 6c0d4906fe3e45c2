/*
 * Translates physical keys, browser key names, script key names and typed characters into scan
 * code set 1, and a scan code into the bytes of a press or a release. Each lookup reads one
 * constant table, kKeys, so a key is added or changed in a single row. Lookup by usage goes
 * through an array built from that table at compile time, while the other lookups walk the rows
 * and take the first match. A failed lookup gives an empty optional, except in us_shifted, which
 * hands its argument back. Nothing here changes at run time, so the calls need no setup and no
 * order.
 */
#include "host/keymap.hpp"

#include <array>
#include <string_view>

namespace host {
namespace {

// One row per key of a 102-key PC keyboard. base/shifted: what the key types on a US layout, 0 for
// keys that type nothing of their own (the keypad is left to the BIOS and its NumLock state).
struct KeyRow {
    // Doubles as the index into kByUsage, so it must be unique and lie from 0 to kMaxUsage - 1.
    int usage;
    // Stays below 0x80 in every row, because break_bytes marks a release by setting that bit.
    std::uint8_t code;
    // Tells apart keys that share a code: 0x48 is the up arrow when extended and keypad 8 when
    // not.
    bool extended;
    const char* name;  // the replay scripts' name, or null
    char base;
    char shifted;
    const char* web;   // the browser's KeyboardEvent.code, or null where it has none of its own
};

// Usages 49 and 50 share code 0x2B on purpose, so codes are not unique and cannot be turned back
// into one usage. Usages without a row, such as 70 and 72, count as unknown keys.
constexpr KeyRow kKeys[] = {
    // letters
    {4, 0x1E, false, "a", 'a', 'A', "KeyA"},   {5, 0x30, false, "b", 'b', 'B', "KeyB"},
    {6, 0x2E, false, "c", 'c', 'C', "KeyC"},   {7, 0x20, false, "d", 'd', 'D', "KeyD"},
    {8, 0x12, false, "e", 'e', 'E', "KeyE"},   {9, 0x21, false, "f", 'f', 'F', "KeyF"},
    {10, 0x22, false, "g", 'g', 'G', "KeyG"},  {11, 0x23, false, "h", 'h', 'H', "KeyH"},
    {12, 0x17, false, "i", 'i', 'I', "KeyI"},  {13, 0x24, false, "j", 'j', 'J', "KeyJ"},
    {14, 0x25, false, "k", 'k', 'K', "KeyK"},  {15, 0x26, false, "l", 'l', 'L', "KeyL"},
    {16, 0x32, false, "m", 'm', 'M', "KeyM"},  {17, 0x31, false, "n", 'n', 'N', "KeyN"},
    {18, 0x18, false, "o", 'o', 'O', "KeyO"},  {19, 0x19, false, "p", 'p', 'P', "KeyP"},
    {20, 0x10, false, "q", 'q', 'Q', "KeyQ"},  {21, 0x13, false, "r", 'r', 'R', "KeyR"},
    {22, 0x1F, false, "s", 's', 'S', "KeyS"},  {23, 0x14, false, "t", 't', 'T', "KeyT"},
    {24, 0x16, false, "u", 'u', 'U', "KeyU"},  {25, 0x2F, false, "v", 'v', 'V', "KeyV"},
    {26, 0x11, false, "w", 'w', 'W', "KeyW"},  {27, 0x2D, false, "x", 'x', 'X', "KeyX"},
    {28, 0x15, false, "y", 'y', 'Y', "KeyY"},  {29, 0x2C, false, "z", 'z', 'Z', "KeyZ"},
    // the digit row
    {30, 0x02, false, "1", '1', '!', "Digit1"},  {31, 0x03, false, "2", '2', '@', "Digit2"},
    {32, 0x04, false, "3", '3', '#', "Digit3"},  {33, 0x05, false, "4", '4', '$', "Digit4"},
    {34, 0x06, false, "5", '5', '%', "Digit5"},  {35, 0x07, false, "6", '6', '^', "Digit6"},
    {36, 0x08, false, "7", '7', '&', "Digit7"},  {37, 0x09, false, "8", '8', '*', "Digit8"},
    {38, 0x0A, false, "9", '9', '(', "Digit9"},  {39, 0x0B, false, "0", '0', ')', "Digit0"},
    // the keys around the letters
    {40, 0x1C, false, "enter", 0, 0, "Enter"},
    {41, 0x01, false, "esc", 0, 0, "Escape"},
    {42, 0x0E, false, "backspace", 0, 0, "Backspace"},
    {43, 0x0F, false, "tab", 0, 0, "Tab"},
    {44, 0x39, false, "space", ' ', ' ', "Space"},
    {45, 0x0C, false, nullptr, '-', '_', "Minus"},
    {46, 0x0D, false, nullptr, '=', '+', "Equal"},
    {47, 0x1A, false, nullptr, '[', '{', "BracketLeft"},
    {48, 0x1B, false, nullptr, ']', '}', "BracketRight"},
    {49, 0x2B, false, nullptr, '\\', '|', "Backslash"},
    {50, 0x2B, false, nullptr, 0, 0, nullptr},  // the ISO key beside Enter sits where \ is
    {51, 0x27, false, nullptr, ';', ':', "Semicolon"},
    {52, 0x28, false, nullptr, '\'', '"', "Quote"},
    {53, 0x29, false, nullptr, '`', '~', "Backquote"},
    {54, 0x33, false, nullptr, ',', '<', "Comma"},
    {55, 0x34, false, nullptr, '.', '>', "Period"},
    {56, 0x35, false, nullptr, '/', '?', "Slash"},
    {57, 0x3A, false, nullptr, 0, 0, "CapsLock"},  // Caps Lock
    // function keys
    {58, 0x3B, false, "f1", 0, 0, "F1"},     {59, 0x3C, false, "f2", 0, 0, "F2"},
    {60, 0x3D, false, "f3", 0, 0, "F3"},     {61, 0x3E, false, "f4", 0, 0, "F4"},
    {62, 0x3F, false, "f5", 0, 0, "F5"},     {63, 0x40, false, "f6", 0, 0, "F6"},
    {64, 0x41, false, "f7", 0, 0, "F7"},     {65, 0x42, false, "f8", 0, 0, "F8"},
    {66, 0x43, false, "f9", 0, 0, "F9"},     {67, 0x44, false, "f10", 0, 0, "F10"},
    {68, 0x57, false, "f11", 0, 0, "F11"},    {69, 0x58, false, "f12", 0, 0, "F12"},
    {71, 0x46, false, nullptr, 0, 0, "ScrollLock"},  // Scroll Lock
    // the grey block
    {73, 0x52, true, nullptr, 0, 0, "Insert"},   // Insert
    {74, 0x47, true, nullptr, 0, 0, "Home"},   // Home
    {75, 0x49, true, nullptr, 0, 0, "PageUp"},   // Page Up
    {76, 0x53, true, nullptr, 0, 0, "Delete"},   // Delete
    {77, 0x4F, true, nullptr, 0, 0, "End"},   // End
    {78, 0x51, true, nullptr, 0, 0, "PageDown"},   // Page Down
    {79, 0x4D, true, "right", 0, 0, "ArrowRight"},
    {80, 0x4B, true, "left", 0, 0, "ArrowLeft"},
    {81, 0x50, true, "down", 0, 0, "ArrowDown"},
    {82, 0x48, true, "up", 0, 0, "ArrowUp"},
    // the keypad
    {83, 0x45, false, nullptr, 0, 0, "NumLock"},  // Num Lock
    {84, 0x35, true, nullptr, 0, 0, "NumpadDivide"},   // keypad /
    {85, 0x37, false, nullptr, 0, 0, "NumpadMultiply"},  // keypad *
    {86, 0x4A, false, nullptr, 0, 0, "NumpadSubtract"},  // keypad -
    {87, 0x4E, false, nullptr, 0, 0, "NumpadAdd"},  // keypad +
    {88, 0x1C, true, nullptr, 0, 0, "NumpadEnter"},   // keypad Enter
    {89, 0x4F, false, nullptr, 0, 0, "Numpad1"},  {90, 0x50, false, nullptr, 0, 0, "Numpad2"},
    {91, 0x51, false, nullptr, 0, 0, "Numpad3"},  {92, 0x4B, false, nullptr, 0, 0, "Numpad4"},
    {93, 0x4C, false, nullptr, 0, 0, "Numpad5"},  {94, 0x4D, false, nullptr, 0, 0, "Numpad6"},
    {95, 0x47, false, nullptr, 0, 0, "Numpad7"},  {96, 0x48, false, nullptr, 0, 0, "Numpad8"},
    {97, 0x49, false, nullptr, 0, 0, "Numpad9"},  {98, 0x52, false, nullptr, 0, 0, "Numpad0"},
    {99, 0x53, false, nullptr, 0, 0, "NumpadDecimal"},  // keypad .
    {100, 0x56, false, nullptr, 0, 0, "IntlBackslash"}, // the ISO key beside left Shift
    {101, 0x5D, true, nullptr, 0, 0, "ContextMenu"},  // Menu
    // modifiers
    {224, 0x1D, false, nullptr, 0, 0, "ControlLeft"}, // left Ctrl
    {225, 0x2A, false, nullptr, 0, 0, "ShiftLeft"}, // left Shift
    {226, 0x38, false, nullptr, 0, 0, "AltLeft"}, // left Alt
    {227, 0x5B, true, nullptr, 0, 0, "MetaLeft"},  // left Windows key
    {228, 0x1D, true, nullptr, 0, 0, "ControlRight"},  // right Ctrl
    {229, 0x36, false, nullptr, 0, 0, "ShiftRight"}, // right Shift
    {230, 0x38, true, nullptr, 0, 0, "AltRight"},  // right Alt
    {231, 0x5C, true, nullptr, 0, 0, "MetaRight"},  // right Windows key
};

// One more than the highest usage in the table, 231 for the right Windows key. A row with a higher
// usage needs this raised too.
constexpr int kMaxUsage = 232;

// Indexed by usage for the window host, which looks a key up on every event.
constexpr std::array<const KeyRow*, kMaxUsage> make_index() {
    // The braces set every slot to null, which is how set1_from_usb recognises a usage that has no
    // row.
    std::array<const KeyRow*, kMaxUsage> index{};
    for (const KeyRow& row : kKeys) index[static_cast<std::size_t>(row.usage)] = &row;
    return index;
}
// Holds pointers into kKeys rather than copies, which works in a constant because the table has
// static storage.
constexpr auto kByUsage = make_index();

// Compares each pair of rows once, during compilation. Without this check, make_index would let
// the later of two rows with the same usage silently replace the earlier one.
constexpr bool usages_unique() {
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
        for (std::size_t j = i + 1; j < std::size(kKeys); ++j)
            if (kKeys[i].usage == kKeys[j].usage) return false;
    return true;
}
static_assert(usages_unique(), "a physical key appears twice in the key table");

// Null names are skipped, since several rows may lack one and a string_view must not be built from
// null. The views compare the text, where == on the bare pointers would compare addresses.
constexpr bool web_codes_unique() {
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
        for (std::size_t j = i + 1; j < std::size(kKeys); ++j)
            if (kKeys[i].web != nullptr && kKeys[j].web != nullptr &&
                std::string_view(kKeys[i].web) == std::string_view(kKeys[j].web))
                return false;
    return true;
}
static_assert(web_codes_unique(), "a browser key name appears twice in the key table");

}  // namespace

// The up arrow gives E0 48 with n = 2, and the letter a gives 1E with n = 1.
KeyBytes make_bytes(ScanCode key) {
    KeyBytes out;
    if (key.extended) out.bytes[out.n++] = kExtendedPrefix;
    out.bytes[out.n++] = key.code;
    return out;
}

KeyBytes break_bytes(ScanCode key) {
    KeyBytes out;
    if (key.extended) out.bytes[out.n++] = kExtendedPrefix;
    // Only the code takes the break bit, never the prefix: releasing the up arrow gives E0 C8, and
    // releasing a gives 9E.
    out.bytes[out.n++] = static_cast<std::uint8_t>(key.code | kBreakBit);
    return out;
}

std::optional<ScanCode> set1_from_usb(int usage) {
    // Must come before the cast, which would turn a negative usage into a huge index.
    if (usage < 0 || usage >= kMaxUsage) return std::nullopt;
    const KeyRow* row = kByUsage[static_cast<std::size_t>(usage)];
    if (row == nullptr) return std::nullopt;
    return ScanCode{row->code, row->extended};
}

// The match is exact and case-sensitive. Usage 50 is never returned, as its row has no browser
// name; "Backslash" gives 49, which has the same scan code.
std::optional<int> usage_from_web_code(std::string_view code) {
    for (const KeyRow& row : kKeys)
        if (row.web != nullptr && code == row.web) return row.usage;
    return std::nullopt;
}

std::optional<NamedKey> key_from_name(std::string_view name) {
    for (const KeyRow& row : kKeys) {
        // Rows without a name are passed over before the comparison, which must not see a null
        // pointer. The character is the unshifted one, so "a" gives 0x61 and "enter" gives 0.
        if (row.name != nullptr && name == row.name)
            return NamedKey{row.usage, ScanCode{row.code, row.extended}, static_cast<std::uint8_t>(row.base)};
    }
    return std::nullopt;
}

std::optional<TypedKey> us_key_for_char(char c) {
    // Besides control characters, this keeps out 0, which would otherwise match the Enter row, the
    // first whose base is 0. Bytes from 0x80 up fail one test or the other, whether char is signed
    // or not.
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    for (const KeyRow& row : kKeys) {
        // The base is tested first, so a space, which is both base and shifted in its row, needs
        // no Shift. 'A' fails on base 'a' and matches as shifted, giving code 0x1E with Shift.
        if (row.base == c) return TypedKey{ScanCode{row.code, row.extended}, false};
        if (row.shifted == c) return TypedKey{ScanCode{row.code, row.extended}, true};
    }
    return std::nullopt;
}

char us_shifted(char c) {
    // Zero means no character and must not be looked up, since it equals the base of every key
    // that types nothing.
    if (c == 0) return c;
    // Only the base column is searched, so a character that already needs Shift, such as 'A' or
    // '!', falls through and comes back unchanged.
    for (const KeyRow& row : kKeys)
        if (row.base == c) return row.shifted;
    return c;
}

}  // namespace host
