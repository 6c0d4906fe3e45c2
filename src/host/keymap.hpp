// The PC keyboard as both hosts see it: one table from physical keys to scan code set 1, the names
// the replay scripts use for keys, and the US layout the scripts type with.
//
// Physical keys are numbered by their USB HID usage, the numbers SDL_Scancode uses, so the window
// host indexes this table with SDL's scan codes directly while the headless host needs no SDL; the
// browser names the same physical keys by KeyboardEvent.code ("KeyA", "ArrowLeft"), a column of
// the same table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// A key's scan code set 1 make code; extended keys (the grey block, keypad Enter and Divide,
// right Ctrl and Alt) send an 0xE0 byte before it, for the make and for the break.
struct ScanCode {
    std::uint8_t code = 0;
    bool extended = false;
    friend bool operator==(const ScanCode&, const ScanCode&) = default;
};

inline constexpr std::uint8_t kExtendedPrefix = 0xE0;
inline constexpr std::uint8_t kBreakBit = 0x80;

// The bytes a keyboard sends for one press or one release, in order. The character goes with the
// last byte of a make (the scan code itself), never with the prefix.
struct KeyBytes {
    std::uint8_t n = 0;
    std::uint8_t bytes[2] = {0, 0};
};
// One byte as the keyboard controller receives it, and for the last byte of a make the character
// the user's layout gives (0: the BIOS picks the key code, as it does for Enter or the arrows).
struct KeyByte {
    std::uint8_t byte = 0;
    std::uint8_t ch = 0;
    friend bool operator==(const KeyByte&, const KeyByte&) = default;
};

KeyBytes make_bytes(ScanCode key);
KeyBytes break_bytes(ScanCode key);

// USB HID usages of the keys the hosts treat specially (equal to SDL_SCANCODE_*).
namespace usb {
inline constexpr int kReturn = 40;
inline constexpr int kLeftShift = 225;
inline constexpr int kF12 = 69;
inline constexpr int kPrintScreen = 70;
inline constexpr int kKeypadEnter = 88;
}  // namespace usb

// The set 1 code of a physical key; nothing for keys a PC keyboard of ours does not have.
std::optional<ScanCode> set1_from_usb(int usage);

// The USB usage of the key a browser calls code; nothing for names the table does not know.
std::optional<int> usage_from_web_code(std::string_view code);

// A key of a replay script: esc, enter, backspace, tab, space, left, right, up, down, f1 to f12,
// a to z, 0 to 9. ch is the character a press of it gives unshifted (a to z, 0 to 9, space), 0 for
// the keys whose key code the machine's BIOS knows best.
struct NamedKey {
    int usage = 0;
    ScanCode key;
    std::uint8_t ch = 0;
};
std::optional<NamedKey> key_from_name(std::string_view name);

// The US key that types a printable character (0x20 to 0x7E), and whether Shift is held for it.
struct TypedKey {
    ScanCode key;
    bool shift = false;
};
std::optional<TypedKey> us_key_for_char(char c);

// The character a US keyboard gives for c with Shift held ('1' -> '!', 'a' -> 'A'); c itself when
// Shift does not change it on a US keyboard.
char us_shifted(char c);

}  // namespace host
