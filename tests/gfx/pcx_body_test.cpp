// The run-length body decoded against the format itself, one byte at a time: every kind of
// stretch (long literal stretches, runs of every count 0 to 63, a marker with nothing after it)
// ending at every kind of place, into destinations of many sizes. Bytes the body does not put
// there, and bytes past the destination, keep what they held.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gfx/pcx_body.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The format as written down: a byte below 0xC0 is a pixel; any other is a run of its low six
// bits' count of the byte after it. Stops at the end of the body or of the room.
void by_the_book(const Bytes& body, std::uint8_t* dst, std::size_t room, bool transparent) {
    std::size_t in = 0, at = 0;
    while (in < body.size() && at < room) {
        const std::uint8_t b = body[in++];
        std::size_t count = 1;
        std::uint8_t value = b;
        if (b >= 0xC0) {
            if (in >= body.size()) return;
            count = b & 0x3F;
            value = body[in++];
        }
        for (std::size_t k = 0; k < count && at < room; ++k, ++at)
            if (!(transparent && value == 0)) dst[at] = value;
    }
}

// A body of `tokens` stretches in the given mix: `literal_share` of them pixels (in stretches
// of 1 to `longest` pixels), the others runs of any count and value.
Bytes make_body(std::mt19937& rng, int tokens, int literal_share_percent, int longest) {
    Bytes b;
    std::uniform_int_distribution<int> pct(0, 99), lit(0, 0xBF), any(0, 255), count(0, 63), len(1, longest);
    for (int t = 0; t < tokens; ++t) {
        if (pct(rng) < literal_share_percent) {
            for (int k = len(rng); k > 0; --k) b.push_back(static_cast<std::uint8_t>(pct(rng) < 10 ? 0 : lit(rng)));
        } else {
            b.push_back(static_cast<std::uint8_t>(0xC0 | count(rng)));
            b.push_back(static_cast<std::uint8_t>(pct(rng) < 10 ? 0 : any(rng)));
        }
    }
    return b;
}

TEST(PcxBody, DecodesAsTheFormatSaysWhateverTheMixAndTheRoom) {
    struct Mix {
        const char* name;
        int tokens, literal_share_percent, longest;
    };
    const Mix mixes[] = {
        {"short runs only", 3000, 0, 1},      {"single pixels between runs", 3000, 40, 1},
        {"long literal stretches", 400, 80, 200}, {"all pixels", 1, 100, 64000},
        {"a few tokens", 5, 50, 9},           {"empty", 0, 0, 1},
    };
    const std::size_t rooms[] = {0, 1, 7, 8, 63, 64, 65, 100, 4000, 64000, 65536};
    std::mt19937 rng(1996);
    for (const Mix& m : mixes) {
        Bytes body = make_body(rng, m.tokens, m.literal_share_percent, m.longest);
        for (int cut : {0, 1, 2, 15}) {  // the body ends early: mid-stretch or on a bare marker
            Bytes b(body.begin(), body.end() - std::min<std::ptrdiff_t>(cut, static_cast<std::ptrdiff_t>(body.size())));
            if (cut == 1 && !b.empty()) b.push_back(0xC5);  // a marker with no value after it
            for (std::size_t room : rooms) {
                for (bool transparent : {false, true}) {
                    SCOPED_TRACE(std::string(m.name) + ", cut " + std::to_string(cut) + ", room " + std::to_string(room) +
                                 (transparent ? ", transparent" : ""));
                    Bytes want(room + 80), got(room + 80);
                    for (std::size_t i = 0; i < want.size(); ++i) want[i] = got[i] = static_cast<std::uint8_t>(i * 7 + 3);
                    by_the_book(b, want.data(), room, transparent);
                    pw::gfx::decode_pcx_body(b.data(), b.size(), got.data(), room, transparent);
                    ASSERT_EQ(got, want);
                }
            }
        }
    }
}

}  // namespace
