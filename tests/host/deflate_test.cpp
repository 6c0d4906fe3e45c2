// Our own zlib streams must read back whole through the reference inflater, whatever the bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/deflate.hpp"
#include "host/packed.hpp"

namespace {

// Checks the host's own deflate code against zlib, in both directions: our streams go through
// zlib's uncompress, and zlib's streams at several levels go through our inflater. One set of
// inputs feeds the round trips and the checksum comparison, while damaged and oversized streams
// must be refused. The last tests cover the layer above, where packed bytes become URL-safe text
// and come back. The tests share no state, and the inputs are computed the same way on each run.
std::vector<std::uint8_t> inflate_all(const std::vector<std::uint8_t>& z, std::size_t expect) {
    // The 16 spare bytes let a stream that inflates slightly too long show up as a wrong size, and
    // keep the buffer non-empty when nothing is expected.
    std::vector<std::uint8_t> out(expect + 16);
    uLongf got = static_cast<uLongf>(out.size());
    const int rc = uncompress(out.data(), &got, z.data(), static_cast<uLong>(z.size()));
    EXPECT_EQ(rc, Z_OK);
    out.resize(rc == Z_OK ? got : 0);
    return out;
}

struct Input {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

std::vector<Input> inputs() {
    std::vector<Input> v;
    // The first three are shorter than deflate's smallest match, 3 bytes, so they can hold
    // literals only.
    v.push_back({"empty", {}});
    v.push_back({"one byte", {0x42}});
    v.push_back({"two bytes", {0xFF, 0x00}});
    v.push_back({"a long run", std::vector<std::uint8_t>(100000, 7)});
    std::vector<std::uint8_t> noise(70000);
    std::uint32_t s = 12345;
    // The top byte is taken because the low bits of such a generator repeat after short cycles.
    // 70000 bytes also exceed the 65535 one stored block can carry.
    for (auto& b : noise) b = static_cast<std::uint8_t>((s = s * 1103515245u + 12345u) >> 24);
    v.push_back({"noise", noise});
    // Rows that repeat further back than the window reaches, and matches of every length.
    std::vector<std::uint8_t> far;
    // The row pattern recurs after 280 rows (the least common multiple of 40 and 7), which is
    // 89880 bytes, past deflate's 32768-byte window.
    for (int r = 0; r < 300; ++r)
        for (int i = 0; i < 321; ++i) far.push_back(static_cast<std::uint8_t>((r % 40) * 5 + (i % (r % 7 + 3))));
    v.push_back({"screen rows", far});
    std::vector<std::uint8_t> lengths;
    // Runs go past 258, deflate's longest match; the marker after each lies outside the run's
    // values 0 to 15 and breaks the cycle.
    for (unsigned len = 1; len <= 300; ++len) {
        for (unsigned i = 0; i < len; ++i) lengths.push_back(static_cast<std::uint8_t>(i & 0x0F));
        lengths.push_back(static_cast<std::uint8_t>(0xF0 | (len & 0x0F)));
    }
    v.push_back({"every match length", lengths});
    return v;
}

TEST(Deflate, StreamsInflateToTheirInput) {
    for (const Input& in : inputs()) {
        SCOPED_TRACE(in.name);
        const auto z = host::zlib_compress(in.bytes.data(), in.bytes.size());
        EXPECT_EQ(inflate_all(z, in.bytes.size()), in.bytes);
    }
}

TEST(Deflate, ChecksumsAgreeWithZlib) {
    for (const Input& in : inputs()) {
        SCOPED_TRACE(in.name);
        const auto n = static_cast<uInt>(in.bytes.size());
        EXPECT_EQ(host::crc32(in.bytes.data(), in.bytes.size()), ::crc32(0, in.bytes.data(), n));
        // The start values differ: 0 for CRC-32, 1 for Adler-32. These are also the checksums of
        // no bytes, which the empty input expects.
        EXPECT_EQ(host::adler32(in.bytes.data(), in.bytes.size()), ::adler32(1, in.bytes.data(), n));
    }
}

TEST(Deflate, ARunShrinksToAFewBytes) {
    const std::vector<std::uint8_t> run(64200, 0);
    EXPECT_LT(host::zlib_compress(run.data(), run.size()).size(), 600u);  // 249 longest matches of 13 bits each
}

// Our inflater reads every kind of block: our own streams (fixed codes) and the reference
// deflater's at each level (stored blocks at 0, dynamic codes above).
TEST(Inflate, ReadsOursAndTheReferenceStreamsBack) {
    for (const Input& in : inputs()) {
        SCOPED_TRACE(in.name);
        const auto ours = host::zlib_compress(in.bytes.data(), in.bytes.size());
        // The last argument is a limit, and an output of exactly that size must pass. An empty
        // result never equals the bytes, even for the empty input.
        EXPECT_EQ(host::zlib_decompress(ours.data(), ours.size(), in.bytes.size()), in.bytes);
        for (const int level : {0, 1, 6, 9}) {
            SCOPED_TRACE(level);
            std::vector<std::uint8_t> z(compressBound(static_cast<uLong>(in.bytes.size())));
            uLongf n = static_cast<uLongf>(z.size());
            ASSERT_EQ(compress2(z.data(), &n, in.bytes.data(), static_cast<uLong>(in.bytes.size()), level), Z_OK);
            // compress2 put the real length in n; the unused tail must go, as bytes after a stream
            // are refused.
            z.resize(n);
            EXPECT_EQ(host::zlib_decompress(z.data(), z.size(), in.bytes.size()), in.bytes);
        }
    }
}

// Outside input: a stream that is cut, changed, followed by more, or larger than allowed gives
// nothing, and is never read or written past its buffers.
TEST(Inflate, RefusesWhatIsNotOneWholeStreamWithinItsLimit) {
    std::vector<std::uint8_t> text;
    for (int i = 0; i < 2000; ++i) text.push_back(static_cast<std::uint8_t>("the well fills "[i % 15]));
    const auto z = host::zlib_compress(text.data(), text.size());
    ASSERT_TRUE(host::zlib_decompress(z.data(), z.size(), text.size()));
    EXPECT_FALSE(host::zlib_decompress(z.data(), z.size(), text.size() - 1)) << "over the limit";
    // Every proper prefix is tried, including those that lack only part of the four-byte checksum
    // at the end.
    for (std::size_t cut = 0; cut < z.size(); ++cut)
        EXPECT_FALSE(host::zlib_decompress(z.data(), cut, text.size())) << "cut at " << cut;
    std::vector<std::uint8_t> more = z;
    more.push_back(0);
    EXPECT_FALSE(host::zlib_decompress(more.data(), more.size(), text.size())) << "a byte after it";
    for (std::size_t at = 0; at < z.size(); ++at) {
        std::vector<std::uint8_t> bad = z;
        bad[at] ^= 0x10;
        const auto out = host::zlib_decompress(bad.data(), bad.size(), text.size());
        // The same text is allowed because a flipped bit may carry no data, such as padding before
        // the checksum.
        EXPECT_TRUE(!out || *out == text) << "byte " << at << " changed gave other bytes";
    }
}

TEST(Packed, BytesAndRecordingsComeBackFromTheirText) {
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    const std::string table("\x01\x00\x01\x09\x02\x00\x03\x00\x06\x00\x00\x01\x10\x27\x00\x00      ", 22);
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), table, std::string(5000, ' ')}) {
        const std::string text = host::pack(bytes);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
        EXPECT_EQ(host::unpack(text, bytes.size()), bytes);
    }
    EXPECT_LT(host::pack(std::string(336, ' ')).size(), 40u);  // a table of blank records is a few bytes
    for (const char* bad : {"", "A", "!!!!", "eJw=", "eJwDAAAAAAI"}) EXPECT_FALSE(host::unpack(bad, 100)) << bad;
    const std::string rec = "# pipewell recording\nrecording 2 pipewell 1.0 readers 2\ntime 5\ntable none\n";
    EXPECT_EQ(host::recording_from_fragment(host::recording_to_fragment(rec)), rec);
}

TEST(Packed, Base64urlIsTheAlphabetOfAddresses) {
    // One, two and three bytes give two, three and four characters. The last case reaches both
    // special characters: 0xFB 0xFF splits into 62, 63 and 60, written "-", "_" and "8".
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xfb\xff", "-_8"}};
    for (const auto& c : cases) {
        EXPECT_EQ(host::base64url_encode(c.bytes), c.text);
        EXPECT_EQ(host::base64url_decode(c.text), std::string(c.bytes));
    }
    // "Zg" and "Zh" differ only in the four leftover bits, so accepting both would give one byte
    // two spellings.
    EXPECT_FALSE(host::base64url_decode("Zh")) << "bits past the last byte must be zero";
    EXPECT_FALSE(host::base64url_decode("Z")) << "no encoding is one character long";
    EXPECT_FALSE(host::base64url_decode("Zg==")) << "no padding";
}

}  // namespace
