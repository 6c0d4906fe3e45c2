/*
 * Packs bytes into a zlib stream and unpacks such streams, and computes the CRC-32 and Adler-32
 * sums. zlib_compress writes a single block in the fixed Huffman codes through BitWriter, finding
 * repeats with a hash table of earlier positions. zlib_decompress checks the header, lets Inflater
 * decode stored, fixed and dynamic blocks through BitReader and Huffman, and compares the output
 * with the trailing Adler-32; a failure at any step gives nullopt. Both directions use the same
 * length and distance tables.
 */
#include "host/deflate.hpp"

#include <algorithm>
#include <array>

namespace host {
namespace {

// Each entry is what eight single-bit steps make of one byte, lowest bit first, which matches the
// right shift in crc32. Entry 128, for example, is shifted down to 1 in seven steps, and the
// eighth gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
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
    // value must have no bits set at or above count, or they would be mixed into the next field.
    // Fewer than 8 bits are pending on entry, so up to 25 more fit the accumulator; the longest
    // field used here is 13. A count of 0 with value 0 writes nothing.
    void bits(std::uint32_t value, int count) {
        acc_ |= value << used_;
        used_ += count;
        while (used_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFFu));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    // Reverses the code so that its top bit leaves first through bits(): 0x30 in 8 bits, 00110000,
    // is passed on as 00001100.
    void code(std::uint32_t code, int length) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        bits(reversed, length);
    }
    // Fills the last byte with zero bits. Whatever is appended to the output directly, as the
    // Adler-32 is, must wait until this has run.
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
    // The ranges give the same code that Inflater::fixed builds from its lengths. The byte 65
    // becomes 0x71 in 8 bits, bytes from 144 up cost 9 bits, and the end of block, 256, is seven
    // zero bits.
    if (sym < 144) w.code(0x30 + sym, 8);
    else if (sym < 256) w.code(0x190 + (sym - 144), 9);
    else if (sym < 280) w.code(sym - 256, 7);
    else w.code(0xC0 + (sym - 280), 8);
}

// Indexed by symbol minus 257: the shortest length of each symbol, to which the extra bits are
// added. Entry 8 is 11 with one extra bit, so it covers 11 and 12. The longest length, 258, has an
// entry of its own without extra bits.
constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol, in the same way. The last entry reaches 24577 + 8191 = 32768,
// exactly kWindow.
constexpr std::array<std::uint16_t, 30> kDistBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                  33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs a length of 3 to 258 and a distance of 1 to 32768; the downward searches stop because the
// first bases are 3 and 1. Length 20 at distance 100 becomes symbol 269 (base 19) with 1 in two
// extra bits, then distance symbol 13 (base 97) with 3 in five.
void put_match(BitWriter& w, unsigned length, unsigned distance) {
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

// Reads three bytes, so the caller must have that many left. The top 15 bits of the product index
// the 32768 entries of head; different triples can share an entry, so a hit still has to be
// compared byte by byte.
std::uint32_t hash3(const std::uint8_t* p) {
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                            static_cast<std::uint32_t>(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

// Inverting on the way in and out lets a finished sum be passed back as crc to go on with more
// data; 0 starts a new one.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc) {
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// The low half sums the bytes, the high half sums the low half's successive values. Starting from
// 1, as zlib does, the single byte 97 gives 98 in both halves. Reducing at each step keeps both
// below 65521.
std::uint32_t adler32(const std::uint8_t* data, std::size_t n, std::uint32_t adler) {
    std::uint32_t a = adler & 0xFFFFu;
    std::uint32_t b = adler >> 16;
    for (std::size_t i = 0; i < n; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

// Empty input still gives a valid stream, its block holding only the end symbol. There is no
// fallback to stored blocks, so data without repeats can come out larger than it went in.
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
        // With fewer than three bytes left there is nothing to hash, and the tail goes out as
        // literals.
        if (i + kMinMatch <= n) {
            const std::uint32_t h = hash3(data + i);
            // Read before the entry is overwritten with i; the other way round the position would
            // find itself, at distance 0.
            const std::int64_t cand = head[h];
            head[h] = static_cast<std::int64_t>(i);
            if (cand >= 0 && i - static_cast<std::size_t>(cand) <= kWindow) {
                const std::size_t c = static_cast<std::size_t>(cand);
                // The limit counts from i, so the compared stretch may run past i into the match
                // itself. In "aaaaaa" the first byte is a literal, and the other five are one
                // match at distance 1.
                const std::size_t limit = std::min<std::size_t>(kMaxMatch, n - i);
                unsigned len = 0;
                while (len < limit && data[c + len] == data[i + len]) ++len;
                // A shared hash entry can bring up a position whose bytes differ; such a candidate
                // falls short here and the byte is sent as a literal.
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
    put_symbol(w, 256);  // end of block
    w.finish();
    const std::uint32_t a = adler32(data, n);
    // Highest byte first, as zlib stores it, although deflate's own fields go lowest bit first.
    // The sum is over the input, not the packed bytes.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>((a >> s) & 0xFFu));
    return out;
}


namespace {

// Deflate's bit stream read back: values least significant bit first. Reading past the end
// fails the stream, never the buffer.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t n) : p_(data), n_(n) {}
    // Takes in a byte only when the pending bits do not suffice, so fewer than 8 are left over
    // after a successful read; to_byte and at_end build on that. A count of 0 gives 0 and reads
    // nothing, as symbols without extra bits need.
    bool bits(int count, std::uint32_t& out) {
        while (used_ < count) {
            if (at_ >= n_) return false;
            acc_ |= static_cast<std::uint64_t>(p_[at_++]) << used_;
            used_ += 8;
        }
        out = static_cast<std::uint32_t>(acc_ & ((std::uint64_t{1} << count) - 1));
        acc_ >>= count;
        used_ -= count;
        return true;
    }
    // Drops the unread rest of the current byte: a stored block's length and the final Adler-32
    // both start on a byte boundary.
    void to_byte() {
        const int drop = used_ % 8;
        acc_ >>= drop;
        used_ -= drop;
    }
    // The whole bytes not yet read (a stored block's, the Adler-32), after to_byte.
    bool byte(std::uint8_t& out) {
        std::uint32_t v = 0;
        if (!bits(8, v)) return false;
        out = static_cast<std::uint8_t>(v);
        return true;
    }
    bool at_end() const { return at_ == n_ && used_ == 0; }

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
    std::uint64_t acc_ = 0;
    int used_ = 0;
};

// A canonical Huffman code from its code lengths, decoded a bit at a time.
class Huffman {
public:
    // False when the lengths do not make a code (more codes of a length than there is room for).
    bool build(const std::uint8_t* lengths, std::size_t n) {
        count_.fill(0);
        symbols_.assign(n, 0);
        // The lengths must be at most 15. The callers see to it: they come from three-bit fields,
        // from symbols below 16, or from the fixed table.
        for (std::size_t i = 0; i < n; ++i) ++count_[lengths[i]];
        count_[0] = 0;
        // Counts the codes still free: each further bit doubles them, and those used are taken
        // off. Three codes of length 1 give 2 - 3 = -1 and are refused; a code with room left over
        // is accepted.
        int left = 1;
        for (int len = 1; len <= 15; ++len) {
            left = left * 2 - count_[len];
            if (left < 0) return false;
        }
        // Where each length's symbols begin in symbols_, which ends up sorted by length and then
        // by symbol. Lengths 2, 1, 2 give the order 1, 0, 2.
        std::array<std::uint16_t, 16> offs{};
        for (int len = 1; len < 15; ++len) offs[len + 1] = static_cast<std::uint16_t>(offs[len] + count_[len]);
        for (std::size_t i = 0; i < n; ++i)
            if (lengths[i] != 0) symbols_[offs[lengths[i]]++] = static_cast<std::uint16_t>(i);
        return true;
    }
    // first is the lowest code of the current length and index the place of its symbol. With the
    // lengths 2, 1, 2 and the bits 1, 0: one bit gives code 1, past the single code 0; then first
    // is 2, index 1, the code is 2, and symbols_[1] is symbol 0. False at the end of the data or
    // when 15 bits match no code.
    bool decode(BitReader& r, unsigned& sym) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            std::uint32_t b = 0;
            if (!r.bits(1, b)) return false;
            code |= static_cast<int>(b);
            const int count = count_[len];
            if (code - count < first) {
                sym = symbols_[static_cast<std::size_t>(index + (code - first))];
                return true;
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return false;
    }

private:
    std::array<std::uint16_t, 16> count_{};
    std::vector<std::uint16_t> symbols_;
};

class Inflater {
public:
    Inflater(BitReader& r, std::vector<std::uint8_t>& out, std::size_t max_out) : r_(r), out_(out), max_(max_out) {}

    // Blocks are read until one carries the last flag. Type 3 has no branch, so ok stays false and
    // the stream fails.
    bool run() {
        for (;;) {
            std::uint32_t last = 0, type = 0;
            if (!r_.bits(1, last) || !r_.bits(2, type)) return false;
            bool ok = false;
            if (type == 0) ok = stored();
            else if (type == 1) ok = fixed();
            else if (type == 2) ok = dynamic();
            if (!ok) return false;
            if (last != 0) return true;
        }
    }

private:
    // The decoded bytes pass through here, so max_ holds for stored bytes, literals and matches
    // alike.
    bool put(std::uint8_t b) {
        if (out_.size() >= max_) return false;
        out_.push_back(b);
        return true;
    }
    bool stored() {
        r_.to_byte();
        std::uint32_t len = 0, nlen = 0;
        // The length is followed by its complement; a mismatch means the stream is damaged or out
        // of step.
        if (!r_.bits(16, len) || !r_.bits(16, nlen) || (len ^ 0xFFFFu) != nlen) return false;
        for (std::uint32_t i = 0; i < len; ++i) {
            std::uint8_t b = 0;
            if (!r_.byte(b) || !put(b)) return false;
        }
        return true;
    }
    bool fixed() {
        // Symbols 286 and 287 have codes here but no meaning; codes() refuses them.
        std::array<std::uint8_t, 288> lit{};
        for (std::size_t i = 0; i < lit.size(); ++i) lit[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        std::array<std::uint8_t, 30> dist{};
        dist.fill(5);
        Huffman l, d;
        return l.build(lit.data(), lit.size()) && d.build(dist.data(), dist.size()) && codes(l, d);
    }
    bool dynamic() {
        std::uint32_t hlit = 0, hdist = 0, hclen = 0;
        if (!r_.bits(5, hlit) || !r_.bits(5, hdist) || !r_.bits(4, hclen)) return false;
        hlit += 257;
        hdist += 1;
        hclen += 4;
        // The fields could ask for as many as 288 and 32; the limits also keep the sum within the
        // lengths array.
        if (hlit > 286 || hdist > 30) return false;
        static constexpr std::array<std::uint8_t, 19> kOrder{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 19> cl{};
        for (std::uint32_t i = 0; i < hclen; ++i) {
            std::uint32_t v = 0;
            if (!r_.bits(3, v)) return false;
            cl[kOrder[i]] = static_cast<std::uint8_t>(v);
        }
        Huffman c;
        if (!c.build(cl.data(), cl.size())) return false;
        std::array<std::uint8_t, 286 + 30> lengths{};
        // Both alphabets' lengths are read as one sequence, so a repeat may start among the
        // literal lengths and run on into the distances.
        for (std::uint32_t i = 0; i < hlit + hdist;) {
            unsigned sym = 0;
            if (!c.decode(r_, sym)) return false;
            if (sym < 16) {
                lengths[i++] = static_cast<std::uint8_t>(sym);
                continue;
            }
            std::uint8_t value = 0;
            std::uint32_t repeat = 0;
            if (sym == 16) {
                if (i == 0 || !r_.bits(2, repeat)) return false;
                value = lengths[i - 1];
                repeat += 3;
            } else if (sym == 17) {
                if (!r_.bits(3, repeat)) return false;
                repeat += 3;
            } else {
                if (!r_.bits(7, repeat)) return false;
                repeat += 11;
            }
            // Checked before writing, so a repeat cannot run beyond the lengths announced. Symbol
            // 18 with the value 5, for instance, needs room for 16 zeros.
            if (i + repeat > hlit + hdist) return false;
            while (repeat-- > 0) lengths[i++] = value;
        }
        if (lengths[256] == 0) return false;  // a block must be able to end
        Huffman l, d;
        return l.build(lengths.data(), hlit) && d.build(lengths.data() + hlit, hdist) && codes(l, d);
    }
    bool codes(const Huffman& lit, const Huffman& dist) {
        for (;;) {
            unsigned sym = 0;
            if (!lit.decode(r_, sym)) return false;
            if (sym < 256) {
                if (!put(static_cast<std::uint8_t>(sym))) return false;
                continue;
            }
            if (sym == 256) return true;
            sym -= 257;
            if (sym >= kLengthBase.size()) return false;
            std::uint32_t extra = 0;
            if (!r_.bits(kLengthExtra[sym], extra)) return false;
            const std::size_t length = kLengthBase[sym] + extra;
            unsigned dsym = 0;
            if (!dist.decode(r_, dsym) || dsym >= kDistBase.size()) return false;
            if (!r_.bits(kDistExtra[dsym], extra)) return false;
            const std::size_t distance = kDistBase[dsym] + extra;
            // A match may reach back into earlier blocks, since out_ holds the whole output so
            // far, but not to before its first byte.
            if (distance > out_.size()) return false;
            // One byte at a time, because the source may overlap what is being written: distance 1
            // and length 5 repeat the last byte five times. The index moves on by itself as out_
            // grows.
            for (std::size_t k = 0; k < length; ++k)
                if (!put(out_[out_.size() - distance])) return false;
        }
    }

    BitReader& r_;
    std::vector<std::uint8_t>& out_;
    std::size_t max_;
};

}  // namespace

// Output that would exceed max_out gives nullopt, not a shortened result. The least size of 6 is
// the two header bytes and the four of the Adler-32.
std::optional<std::vector<std::uint8_t>> zlib_decompress(const std::uint8_t* data, std::size_t n, std::size_t max_out) {
    // The header: deflate with a window of at most 32 KiB, no preset dictionary, its check.
    if (n < 6 || (data[0] & 0x0Fu) != 8 || (data[0] >> 4) > 7 || (data[1] & 0x20u) != 0 || ((data[0] << 8) | data[1]) % 31 != 0)
        return std::nullopt;
    BitReader r(data + 2, n - 2);
    std::vector<std::uint8_t> out;
    Inflater inflater(r, out, max_out);
    if (!inflater.run()) return std::nullopt;
    r.to_byte();
    std::uint32_t want = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b = 0;
        if (!r.byte(b)) return std::nullopt;
        want = want << 8 | b;
    }
    // Bytes left over after the sum are a failure too, so data must hold exactly one stream.
    if (!r.at_end() || adler32(out.data(), out.size()) != want) return std::nullopt;
    return out;
}

}  // namespace host
