#include "host/sdl/keyboard.hpp"

#include <array>
#include <string>

#include "host/keymap.hpp"
#include "pc/pc.hpp"

namespace host {

// The key table is indexed by USB HID usages; SDL's scan codes are those same numbers.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_0 == 39 && SDL_SCANCODE_RETURN == usb::kReturn);
static_assert(SDL_SCANCODE_F12 == usb::kF12 && SDL_SCANCODE_PRINTSCREEN == usb::kPrintScreen);
static_assert(SDL_SCANCODE_KP_ENTER == usb::kKeypadEnter && SDL_SCANCODE_NONUSBACKSLASH == 100);
static_assert(SDL_NUM_SCANCODES <= HeldKeys::kUsages);
static_assert(SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_LSHIFT == usb::kLeftShift && SDL_SCANCODE_RGUI == 231);

namespace {

// Code page 437 for the Latin-1 characters a European layout types; 0 where the PC has none.
std::array<std::uint8_t, 256> latin1_to_cp437() {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string u = pc::cp437_to_utf8(std::string(1, static_cast<char>(b)));
        // Latin-1 code points above 0x7F are two bytes of UTF-8: 110xxxxx 10xxxxxx.
        if (u.size() != 2) continue;
        const unsigned c0 = static_cast<unsigned char>(u[0]);
        const unsigned c1 = static_cast<unsigned char>(u[1]);
        const unsigned cp = ((c0 & 0x1Fu) << 6) | (c1 & 0x3Fu);
        if ((c0 & 0xE0u) == 0xC0u && cp <= 0xFF && t[cp] == 0) t[cp] = static_cast<std::uint8_t>(b);
    }
    return t;
}

void append(const KeyBytes& b, std::uint8_t ch, std::vector<KeyByte>& out) {
    for (std::uint8_t i = 0; i < b.n; ++i) out.push_back({b.bytes[i], i + 1 == b.n ? ch : std::uint8_t{0}});
}

}  // namespace

std::uint8_t layout_char(SDL_Keycode key, std::uint16_t mod) {
    if ((mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool caps = (mod & KMOD_CAPS) != 0;
    if (key >= 'a' && key <= 'z') return static_cast<std::uint8_t>(shift != caps ? key - 'a' + 'A' : key);
    if (key >= 0x20 && key <= 0x7E) return static_cast<std::uint8_t>(shift ? us_shifted(static_cast<char>(key)) : key);
    if (key >= 0xA0 && key <= 0xFF) {
        static const std::array<std::uint8_t, 256> cp437 = latin1_to_cp437();
        const auto small = static_cast<std::size_t>(key);
        // Latin-1 keeps its capitals 0x20 below the small letters, but for the division sign and ÿ.
        const bool has_capital = key >= 0xE0 && key != 0xF7 && key != 0xFF;
        if (has_capital && shift != caps && cp437[small - 0x20] != 0) return cp437[small - 0x20];
        return cp437[small];  // a capital the PC lacks gives the small letter
    }
    return 0;
}

void Keyboard::bind(int usage, ScanCode target) {
    if (usage > 0 && usage < SDL_NUM_SCANCODES) bound_[static_cast<std::size_t>(usage)] = target;
}

std::optional<ScanCode> Keyboard::code_of(int usage) const {
    if (usage < 0 || usage >= SDL_NUM_SCANCODES) return std::nullopt;
    return bound_[static_cast<std::size_t>(usage)];
}

void Keyboard::key_down(SDL_Scancode sc, SDL_Keycode key, std::uint16_t mod, std::vector<KeyByte>& out) {
    const auto own = set1_from_usb(sc);
    const auto target = code_of(sc);
    if ((!own && !target) || !held_.press(sc)) return;
    // A bound key is the game key it stands for and then itself: play sees the game key held,
    // and the type-ahead ring, which keeps only the latest press, holds the letter for a name.
    if (target) append(make_bytes(*target), 0, out);
    if (own) append(make_bytes(*own), layout_char(key, mod), out);
}

void Keyboard::key_up(SDL_Scancode sc, std::vector<KeyByte>& out) {
    if (held_.release(sc)) breaks(sc, out);
}

void Keyboard::breaks(int usage, std::vector<KeyByte>& out) const {
    if (const auto own = set1_from_usb(usage)) append(break_bytes(*own), 0, out);
    if (const auto target = code_of(usage)) append(break_bytes(*target), 0, out);
}

void Keyboard::release_all(std::vector<KeyByte>& out) {
    held_.release_all([&](int usage) { breaks(usage, out); });
}

}  // namespace host
