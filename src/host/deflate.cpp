/*
 * Turns a buffer into a zlib stream held in one fixed-Huffman deflate block, and computes the two
 * checksums a PNG needs. Compression walks the input once: a hash of the next three bytes finds
 * one earlier position, and the bytes there become either a match or a literal. Both are written
 * as symbols through a bit writer that gathers bits into bytes. The order of writes is the format:
 * header, block flags, symbols, end mark, padding to a whole byte, then the Adler-32 of the
 * uncompressed data.
 */
#include "host/deflate.hpp"

#include <algorithm>
#include <array>

namespace host {
namespace {

constexpr std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // One step per bit, lowest first: the bit shifted out decides whether the polynomial is
        // folded in. Doing all eight here lets crc32 take a whole byte with one lookup.
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = make_crc_table();

// Deflate's bit stream: values go in least significant bit first, Huffman codes most significant
// bit first.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void bits(std::uint32_t value, int count) {
        // Fewer than 8 bits are pending on entry, so up to 24 more fit in acc_. The value must
        // have no bits set above count, or they would spill into the next one. The block flags,
        // bits(1, 1) then bits(1, 2), leave acc_ at 3 with 3 bits used.
        acc_ |= value << used_;
        used_ += count;
        while (used_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFFu));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    void code(std::uint32_t code, int length) {
        // Mirrored so that bits(), which sends the low bit first, sends the code's top bit first:
        // 0x30 in 8 bits goes out as 0x0C.
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        bits(reversed, length);
    }
    void finish() {
        if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFFu));
        acc_ = 0;
        used_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t acc_ = 0;
    int used_ = 0;
};

// The fixed Huffman code of a literal/length symbol (0 to 287).
void put_symbol(BitWriter& w, unsigned sym) {
    if (sym < 144) w.code(0x30 + sym, 8);
    else if (sym < 256) w.code(0x190 + (sym - 144), 9);
    else if (sym < 280) w.code(sym - 256, 7);
    else w.code(0xC0 + (sym - 280), 8);
}

constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                  33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void put_match(BitWriter& w, unsigned length, unsigned distance) {
    // Searching down from the top gives length 258 its own entry without extra bits. Length 20
    // stops at base 19, entry 12: symbol 269, then 1 in 2 extra bits. Distance 320 stops at base
    // 257, entry 16, then 63 in 7 extra bits.
    std::size_t l = kLengthBase.size() - 1;
    while (kLengthBase[l] > length) --l;
    put_symbol(w, 257 + static_cast<unsigned>(l));
    w.bits(length - kLengthBase[l], kLengthExtra[l]);
    std::size_t d = kDistBase.size() - 1;
    while (kDistBase[d] > distance) --d;
    w.code(static_cast<std::uint32_t>(d), 5);
    w.bits(distance - kDistBase[d], kDistExtra[d]);
}

constexpr std::size_t kWindow = 32768;
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 258;
constexpr int kHashBits = 15;

// Reads three bytes, so the caller checks that they exist. The result is below 32768, the size of
// head; different bytes may share a value, which is why matches are compared byte by byte.
std::uint32_t hash3(const std::uint8_t* p) {
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc) {
    // Undoing the final complement first lets a checksum be continued over several buffers.
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t adler32(const std::uint8_t* data, std::size_t n, std::uint32_t adler) {
    std::uint32_t a = adler & 0xFFFFu;
    std::uint32_t b = adler >> 16;
    for (std::size_t i = 0; i < n; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

std::vector<std::uint8_t> zlib_compress(const std::uint8_t* data, std::size_t n) {
    std::vector<std::uint8_t> out{0x78, 0x01};  // deflate, 32 KiB window, no dictionary
    BitWriter w(out);
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // fixed Huffman codes

    // Greedy matching against the latest earlier position with the same three bytes: screens are
    // long runs and repeated rows, which this finds without any search chains.
    std::vector<std::int64_t> head(std::size_t{1} << kHashBits, -1);
    std::size_t i = 0;
    while (i < n) {
        unsigned best = 0;
        std::size_t dist = 0;
        if (i + kMinMatch <= n) {
            const std::uint32_t h = hash3(data + i);
            // Read before the slot is overwritten, or the position would find itself at distance
            // 0.
            const std::int64_t cand = head[h];
            head[h] = static_cast<std::int64_t>(i);
            if (cand >= 0 && i - static_cast<std::size_t>(cand) <= kWindow) {
                const std::size_t c = static_cast<std::size_t>(cand);
                // The limit keeps the comparison inside the input. The match may run into the
                // bytes it produces: ten equal bytes become one literal and a match of length 9 at
                // distance 1.
                const std::size_t limit = std::min<std::size_t>(kMaxMatch, n - i);
                unsigned len = 0;
                while (len < limit && data[c + len] == data[i + len]) ++len;
                if (len >= kMinMatch) {
                    best = len;
                    dist = i - c;
                }
            }
        }
        if (best == 0) {
            put_symbol(w, data[i]);
            ++i;
            continue;
        }
        put_match(w, best, static_cast<unsigned>(dist));
        // The positions inside the match are remembered too, so the next match may start there.
        for (std::size_t k = i + 1; k < i + best && k + kMinMatch <= n; ++k) head[hash3(data + k)] = static_cast<std::int64_t>(k);
        i += best;
    }
    // Needed for empty input too, which gives just the block flags and this symbol: bytes 03 00.
    put_symbol(w, 256);  // end of block
    w.finish();
    const std::uint32_t a = adler32(data, n);
    // The checksum goes out highest byte first, unlike the bit stream before it.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>((a >> s) & 0xFFu));
    return out;
}

}  // namespace host
