// Our own zlib streams must read back whole through the reference inflater, whatever the bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/deflate.hpp"

namespace {

std::vector<std::uint8_t> inflate_all(const std::vector<std::uint8_t>& z, std::size_t expect) {
    // The 16 spare bytes let a stream that inflates slightly too long show up as a wrong result,
    // and give the empty input a real buffer.
    std::vector<std::uint8_t> out(expect + 16);
    uLongf got = static_cast<uLongf>(out.size());
    // got goes in as the room available and comes back as the length written. uncompress also
    // checks the Adler-32 at the end of the stream.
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
    v.push_back({"empty", {}});
    v.push_back({"one byte", {0x42}});
    v.push_back({"two bytes", {0xFF, 0x00}});
    v.push_back({"a long run", std::vector<std::uint8_t>(100000, 7)});
    std::vector<std::uint8_t> noise(70000);
    std::uint32_t s = 12345;
    // The fixed seed gives the same bytes on each run. The top byte is taken because the low bits
    // of such a generator repeat quickly. 70000 bytes are also more than the 65535 that one stored
    // block can hold.
    for (auto& b : noise) b = static_cast<std::uint8_t>((s = s * 1103515245u + 12345u) >> 24);
    v.push_back({"noise", noise});
    // Rows that repeat further back than the window reaches, and matches of every length.
    std::vector<std::uint8_t> far;
    // A whole row recurs after 280 rows, the least common multiple of 40 and 7. That is 280 * 321
    // = 89880 bytes back, beyond deflate's window of 32768.
    for (int r = 0; r < 300; ++r)
        for (int i = 0; i < 321; ++i) far.push_back(static_cast<std::uint8_t>((r % 40) * 5 + (i % (r % 7 + 3))));
    v.push_back({"screen rows", far});
    std::vector<std::uint8_t> lengths;
    for (unsigned len = 1; len <= 300; ++len) {
        for (unsigned i = 0; i < len; ++i) lengths.push_back(static_cast<std::uint8_t>(i & 0x0F));
        // The closing byte is 0xF0 or more while the run stays below 16, so it ends the run
        // clearly. Lengths 1 to 300 pass both the shortest match, 3, and the longest, 258.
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
        // The starting values, 0 here and 1 for Adler-32, are also the checksums of empty input.
        EXPECT_EQ(host::crc32(in.bytes.data(), in.bytes.size()), ::crc32(0, in.bytes.data(), n));
        EXPECT_EQ(host::adler32(in.bytes.data(), in.bytes.size()), ::adler32(1, in.bytes.data(), n));
    }
}

TEST(Deflate, ARunShrinksToAFewBytes) {
    const std::vector<std::uint8_t> run(64200, 0);
    // 64200 / 258 rounds up to 249 matches, and 249 * 13 bits are about 405 bytes, which leaves
    // room for the framing.
    EXPECT_LT(host::zlib_compress(run.data(), run.size()).size(), 600u);  // 249 longest matches of 13 bits each
}

}  // namespace
