/*
 * Cuts a code page 437 screen into ordinary text and error text, converts each to UTF-8 and writes
 * them to two streams. Separately, it escapes arbitrary bytes for a one-line message. Neither part
 * keeps state between calls.
 */
#include "host/text_out.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace host {

TextOut split_text_screen(const std::string& bytes, const std::vector<pc::TextSpan>& errors) {
    std::string out, err;
    std::size_t at = 0;
    for (const pc::TextSpan& e : errors) {
        // Keeps at <= from <= to <= bytes.size(), so no append starts past the end. With 10 bytes,
        // a span at 8 of size 5 gives from 8, to 10.
        const std::size_t from = std::clamp(e.offset, at, bytes.size());
        const std::size_t to = from + std::min(e.size, bytes.size() - from);
        out.append(bytes, at, from - at);
        err.append(bytes, from, to - from);
        at = to;
    }
    out.append(bytes, at, std::string::npos);
    // Converted only after the cut, since the spans count code page 437 bytes and UTF-8 may need
    // several per character.
    return {pc::cp437_to_utf8(out), pc::cp437_to_utf8(err)};
}

void write_text_screen(const std::string& bytes, const std::vector<pc::TextSpan>& errors, std::FILE* out, std::FILE* err) {
    const TextOut t = split_text_screen(bytes, errors);
    std::fwrite(t.out.data(), 1, t.out.size(), out);
    // Flushed before the errors go out, or buffered output could appear after them.
    std::fflush(out);
    if (t.err.empty()) return;
    std::fwrite(t.err.data(), 1, t.err.size(), err);
    std::fflush(err);
}

std::string printable(std::string_view bytes) {
    std::string out;
    const auto hex = [&out](unsigned char c) {
        char b[5];
        std::snprintf(b, sizeof b, "\\x%02X", c);
        out += b;
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c == 0x7F) {
            hex(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence of a printable character is kept; anything else byte by byte.
        const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        // The 0xF5 test is needed because n is 3 for 0xF5 to 0xFF too.
        bool whole = n > 0 && n != 0 && i + n <= bytes.size() && c < 0xF5;
        // The lead byte's payload bits; E2 82 AC builds 0x2, 0x82, then 0x20AC.
        std::uint32_t cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (std::size_t k = 1; whole && k < n; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            whole = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates, values past Unicode and the C1 controls are not text.
        whole = whole && !(n == 3 && cp < 0x800) && !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
                !(cp >= 0xD800 && cp <= 0xDFFF) && !(cp >= 0x80 && cp <= 0x9F);
        if (whole) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            // Only the lead byte is escaped, and the next is judged afresh: E2 41 becomes \xE2A.
            hex(c);
            ++i;
        }
    }
    return out;
}

}  // namespace host
