/*
 * Bytes become base64url text and come back again, with a zlib layer on top. pack compresses and
 * then encodes; unpack undoes the two stages in reverse and gives nothing as soon as either fails.
 * The recording functions are the same pair, with kMaxScriptBytes as the ceiling on the way back.
 * No state is kept between calls.
 */
#include "host/packed.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "host/deflate.hpp"
#include "host/script.hpp"

namespace host {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int value_of(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::string base64url_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t acc = 0;
    int bits = 0;
    for (const char c : bytes) {
        acc = (acc << 8) | static_cast<std::uint8_t>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 0x3Fu];
        }
    }
    // Two or four bits can remain here; they move to the top of a last group of six, with zeros
    // below. The byte 0xFF gives 63 and then 3 << 4 = 48, so "_w".
    if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 0x3Fu];
    return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
    // A lone character after the groups of four carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (const char c : text) {
        const int v = value_of(c);
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFFu);
        }
    }
    // The bits left over are the last character's padding: zero in every encoding of these bytes.
    if ((acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::string pack(std::string_view bytes) {
    const std::vector<std::uint8_t> z = zlib_compress(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return base64url_encode(std::string_view(reinterpret_cast<const char*>(z.data()), z.size()));
}

// The limit is on the unpacked size, not on the length of text, since a short text can expand a
// great deal.
std::optional<std::string> unpack(std::string_view text, std::size_t max_bytes) {
    const auto z = base64url_decode(text);
    if (!z) return std::nullopt;
    const auto out = zlib_decompress(reinterpret_cast<const std::uint8_t*>(z->data()), z->size(), max_bytes);
    if (!out) return std::nullopt;
    return std::string(out->begin(), out->end());
}

std::string recording_to_fragment(std::string_view recording) { return pack(recording); }

std::optional<std::string> recording_from_fragment(std::string_view fragment) { return unpack(fragment, kMaxScriptBytes); }

}  // namespace host
