// The text screen: everything the program prints, kept as code page 437 bytes.
#include <array>
#include <cstdarg>
#include <string_view>
#include <vector>

#include "pc/state.hpp"

namespace pc {

namespace {

// Code page 437 as the PC's character generator draws it. Byte 0 shows as a blank.
constexpr std::array<const char*, 256> kCp437 = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

// The console acts on these instead of drawing them.
bool is_console_control(unsigned char c) {
    // Bell, backspace, tab, line feed and carriage return; the other bytes below 0x20 have glyphs
    // in the table and are drawn.
    return c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D;
}

}  // namespace

// The bytes are stored raw and by length, so a zero byte inside them is kept. Null or empty input
// adds no text but still runs deliver.
void print(const char* bytes, std::size_t n) {
    detail::deliver();
    if (bytes != nullptr && n != 0) detail::st().text.append(bytes, n);
}

namespace {

// Formats and hands the bytes to out; the count written, or -1 when the format cannot be written.
int print_formatted(void (*out)(const char*, std::size_t), const char* fmt, std::va_list args) {
    if (fmt == nullptr) return -1;
    std::va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy, taken beforehand.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    if (n >= 0) {
        // One byte more than the text, for the terminator vsnprintf writes; out is not given it.
        // For "%d" with 42, n is 2, the buffer holds 3 bytes and out gets 2.
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, again);
        out(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return n;
}

}  // namespace

int printf(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    const int n = print_formatted(&print, fmt, args);
    va_end(args);
    return n;
}

// The span is the growth of the text across print: 5 bytes printed onto a screen of 100 are
// recorded as {100, 5}. When nothing was added, no span is recorded.
void error_print(const char* bytes, std::size_t n) {
    detail::State& s = detail::st();
    const std::size_t at = s.text.size();
    print(bytes, n);
    if (s.text.size() > at) s.error_text.push_back({at, s.text.size() - at});
}

int error_printf(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    // The whole message goes to error_print in one call, so it makes at most one span.
    const int n = print_formatted(&error_print, fmt, args);
    va_end(args);
    return n;
}

// A reference to the live text, which later prints extend; copy it to keep a snapshot.
const std::string& text_screen() { return detail::st().text; }
// Offsets count code page 437 bytes, so they don't fit the longer UTF-8 form.
const std::vector<TextSpan>& text_screen_errors() { return detail::st().error_text; }

std::string cp437_to_utf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        // Where char is signed, a byte from 0x80 up would otherwise become a negative index.
        const auto c = static_cast<unsigned char>(b);
        if (is_console_control(c)) {
            out.push_back(b);
        } else {
            out += kCp437[c];
        }
    }
    return out;
}

std::string utf8_to_cp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // One whole UTF-8 sequence (2 to 4 bytes) is one character; anything else is one '?'.
        const std::size_t len = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // The length test comes first, so the loop below never reads past the end of text.
        bool whole = len > 1 && i + len <= text.size();
        for (std::size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        char c = '?';
        if (whole) {
            const std::string_view seq = text.substr(i, len);
            // Only the upper half is searched: "é" (C3 A9) becomes 0x82, while "☺", drawn for byte
            // 1, becomes '?'.
            for (std::size_t g = 0x80; g < kCp437.size(); ++g)
                if (seq == kCp437[g]) {
                    c = static_cast<char>(g);
                    break;
                }
        }
        out.push_back(c);
        // A broken sequence advances one byte, so a valid character right after it is still found;
        // E2 82 at the end of the text gives two '?'.
        i += whole ? len : 1;
    }
    return out;
}

}  // namespace pc
