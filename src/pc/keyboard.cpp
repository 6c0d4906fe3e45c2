// The BIOS's translation of a key press (scan code set 1) into a key code: scan code in the high
// byte, character in the low byte, with the US layout where the host sends no character of its own.
#include <array>

#include "pc/state.hpp"

namespace pc::detail {

namespace {

struct Chars {
    char plain;
    char shifted;
};

// Scan codes 0x00-0x3A that type a character on a US keyboard.
constexpr std::array<Chars, 0x3B> kUs = [] {
    std::array<Chars, 0x3B> t{};
    auto row = [&t](std::uint8_t first, const char* plain, const char* shifted) {
        for (std::uint8_t i = 0; plain[i] != '\0'; ++i) t[first + i] = Chars{plain[i], shifted[i]};
    };
    row(0x02, "1234567890-=", "!@#$%^&*()_+");
    row(0x10, "qwertyuiop[]", "QWERTYUIOP{}");
    row(0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~");
    row(0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?");
    t[0x37] = Chars{'*', '*'};  // keypad star
    t[0x39] = Chars{' ', ' '};
    return t;
}();

// Keys whose code does not depend on shift state or layout.
std::uint16_t fixed_code(std::uint8_t scan) {
    switch (scan) {
    case 0x01: return 0x011B;  // Escape
    case 0x0E: return 0x0E08;  // Backspace
    case 0x0F: return 0x0F09;  // Tab
    case 0x1C: return 0x1C0D;  // Enter (and keypad Enter)
    case 0x47: return 0x4700;  // Home
    case 0x48: return 0x4800;  // Up
    case 0x49: return 0x4900;  // Page Up
    case 0x4B: return 0x4B00;  // Left
    case 0x4D: return 0x4D00;  // Right
    case 0x4F: return 0x4F00;  // End
    case 0x50: return 0x5000;  // Down
    case 0x51: return 0x5100;  // Page Down
    case 0x52: return 0x5200;  // Insert
    case 0x53: return 0x5300;  // Delete
    case 0x57: return 0x8500;  // F11
    case 0x58: return 0x8600;  // F12
    default: break;
    }
    if (scan >= 0x3B && scan <= 0x44) return static_cast<std::uint16_t>(scan << 8);  // F1-F10
    return 0;
}

}  // namespace

std::uint16_t key_code(std::uint8_t scan, bool grey, std::uint8_t flags, std::uint8_t ch) {
    if (const std::uint16_t fixed = fixed_code(scan); fixed != 0) return fixed;
    const auto high = static_cast<std::uint16_t>(scan << 8);
    if (grey) {
        // Of the grey keys only the keypad slash types; PrintScreen and the rest store nothing.
        return scan == 0x35 ? static_cast<std::uint16_t>(high | (ch != 0 ? ch : '/')) : 0;
    }
    if (scan == 0x4A) return static_cast<std::uint16_t>(high | '-');  // keypad minus
    if (scan == 0x4E) return static_cast<std::uint16_t>(high | '+');  // keypad plus
    const Chars us = scan < kUs.size() ? kUs[scan] : Chars{};
    if ((flags & kAlt) != 0) return us.plain != '\0' ? high : 0;
    if ((flags & kCtrl) != 0) {
        const char c = us.plain;
        return c >= 'a' && c <= 'z' ? static_cast<std::uint16_t>(high | (c - 'a' + 1)) : 0;
    }
    if (ch != 0) return static_cast<std::uint16_t>(high | ch);  // the user's layout, any key
    if (us.plain == '\0') return 0;
    const bool shift = (flags & (kLeftShift | kRightShift)) != 0;
    return static_cast<std::uint16_t>(high | static_cast<std::uint8_t>(shift ? us.shifted : us.plain));
}

}  // namespace pc::detail
