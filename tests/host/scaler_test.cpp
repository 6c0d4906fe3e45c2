// The picture blown up on the CPU against a plain, slow reference of the same two looks: sharp
// (whole blow-up with hard edges, then bilinear with clamped edges) and hard pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/scaler.hpp"

namespace {

struct Picture {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(pc::kShownBytes);
    host::ColourTable colours{};
    Picture() {
        // Noise, so that every seam between two picture pixels has its own pair of colours, and a
        // palette that uses the whole range of every channel (black next to white at the worst).
        std::uint32_t x = 2463534242u;
        const auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        for (auto& p : pixels) p = static_cast<std::uint8_t>(next());
        for (std::size_t i = 0; i < colours.size(); ++i)
            colours[i] = 0xFF000000u | (i % 3 == 0 ? 0xFFFFFFu : i % 3 == 1 ? 0u : next() & 0xFFFFFFu);
    }
    double channel(int x, int y, int shift) const {
        return static_cast<double>((colours[pixels[static_cast<std::size_t>(y * 320 + x)]] >> shift) & 0xFF);
    }
};

// Where a texture unit samples: the output centre mapped into `big` pixels, less half a pixel,
// clamped to the first and last centre.
struct Sample {
    int a, b;
    double f;
};
Sample sample(int i, int m, int big) {
    double u = (i + 0.5) * big / m - 0.5;
    u = std::clamp(u, 0.0, static_cast<double>(big - 1));
    const int a = std::min(static_cast<int>(std::floor(u)), big - 1);
    return {a, std::min(a + 1, big - 1), u - a};
}

std::uint32_t reference_sharp(const Picture& pic, int x, int y, int w, int h, int kx, int ky) {
    const Sample sx = sample(x, w, 320 * kx), sy = sample(y, h, 200 * ky);
    std::uint32_t px = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        // The blown-up picture's pixel (bx, by) is the picture's (bx / kx, by / ky).
        const auto big = [&](int bx, int by) { return pic.channel(bx / kx, by / ky, shift); };
        const double top = big(sx.a, sy.a) * (1 - sx.f) + big(sx.b, sy.a) * sx.f;
        const double bottom = big(sx.a, sy.b) * (1 - sx.f) + big(sx.b, sy.b) * sx.f;
        const double v = top * (1 - sy.f) + bottom * sy.f;
        px |= static_cast<std::uint32_t>(std::lround(v)) << shift;
    }
    return px;
}

std::vector<std::uint32_t> scaled(const Picture& pic, int w, int h, int kx, int ky, bool smooth, std::size_t pitch) {
    host::Scaler s;
    s.configure(w, h, kx, ky, smooth);
    std::vector<std::uint32_t> out(pitch / 4 * static_cast<std::size_t>(h), 0x12345678u);
    s.scale(pic.pixels.data(), pic.colours, out.data(), pitch);
    return out;
}

struct Size {
    int w, h, kx, ky;
};
std::string name(const Size& c) {
    return std::to_string(c.w) + "x" + std::to_string(c.h) + " from x" + std::to_string(c.kx) + ",x" + std::to_string(c.ky);
}

TEST(Scaler, SharpMatchesTheReferenceWithinOnePerChannel) {
    const Size cases[] = {
        {960, 720, 3, 3},    // the window as it opens: columns copied, rows blended at the seams
        {1440, 1080, 4, 4},  // a full-HD screen's 4:3 rectangle
        {2133, 1600, 6, 6},  // odd width
        {1001, 751, 3, 3},   // odd both ways
        {640, 400, 2, 2},    // whole multiples: nothing to smooth
        {320, 240, 1, 1},
        {333, 251, 1, 1},
        {319, 199, 1, 1},    // smaller than the picture: smoothed down
        {97, 61, 1, 1},
        {7, 5, 1, 1},
        {2, 1, 1, 1},
        {1, 1, 1, 1},
        {800, 500, 2, 2},    // square pixels (16:10)
    };
    const Picture pic;
    for (const Size& c : cases) {
        SCOPED_TRACE(name(c));
        const std::size_t pitch = static_cast<std::size_t>(c.w) * 4 + 12;  // rows may be padded
        const auto out = scaled(pic, c.w, c.h, c.kx, c.ky, true, pitch);
        int worst = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const std::uint32_t got = out[static_cast<std::size_t>(y) * pitch / 4 + static_cast<std::size_t>(x)];
                const std::uint32_t want = reference_sharp(pic, x, y, c.w, c.h, c.kx, c.ky);
                ASSERT_EQ(got >> 24, 0xFFu) << x << "," << y;
                for (int shift : {16, 8, 0})
                    worst = std::max(worst, std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                                     static_cast<int>((want >> shift) & 0xFF)));
                ASSERT_LE(worst, 1) << x << "," << y << " got " << std::hex << got << " want " << want;
            }
            // The padding at the end of every row is left alone.
            for (std::size_t p = static_cast<std::size_t>(c.w); p < pitch / 4; ++p)
                ASSERT_EQ(out[static_cast<std::size_t>(y) * pitch / 4 + p], 0x12345678u);
        }
    }
}

TEST(Scaler, HardPixelsTakeThePixelUnderTheirCentre) {
    const Size cases[] = {{960, 720, 1, 1}, {1280, 800, 1, 1}, {641, 401, 1, 1}, {100, 60, 1, 1}, {1, 1, 1, 1}};
    const Picture pic;
    for (const Size& c : cases) {
        SCOPED_TRACE(name(c));
        const auto out = scaled(pic, c.w, c.h, c.kx, c.ky, false, static_cast<std::size_t>(c.w) * 4);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int sx = static_cast<int>((x + 0.5) * 320 / c.w), sy = static_cast<int>((y + 0.5) * 200 / c.h);
                ASSERT_EQ(out[static_cast<std::size_t>(y * c.w + x)], pic.colours[pic.pixels[static_cast<std::size_t>(sy * 320 + sx)]])
                    << x << "," << y;
            }
    }
}

TEST(Scaler, WholeMultiplesAreExactBlocksEitherWay) {
    // Sharp at a whole factor blends nothing, so both looks give the same blocks of one colour.
    const Picture pic;
    for (const auto& [kx, ky] : {std::pair{1, 1}, {3, 3}, {3, 4}}) {
        const int w = 320 * kx, h = 200 * ky;
        const auto sharp = scaled(pic, w, h, kx, ky, true, static_cast<std::size_t>(w) * 4);
        const auto hard = scaled(pic, w, h, kx, ky, false, static_cast<std::size_t>(w) * 4);
        EXPECT_EQ(sharp, hard) << kx << "," << ky;
        EXPECT_EQ(hard[static_cast<std::size_t>((2 * ky + ky - 1) * w + 5 * kx + kx - 1)], pic.colours[pic.pixels[2 * 320 + 5]]);
    }
}

TEST(Scaler, FollowsTheLastFrameAndSize) {
    // One scaler kept across frames and sizes, as a window keeps it: nothing of the last frame
    // or size may show in the next.
    Picture pic;
    host::Scaler s;
    for (const Size& c : {Size{960, 720, 3, 3}, Size{961, 721, 3, 3}, Size{400, 300, 1, 1}}) {
        s.configure(c.w, c.h, c.kx, c.ky, true);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(c.w * c.h));
        for (int frame = 0; frame < 2; ++frame) {
            std::rotate(pic.colours.begin(), pic.colours.begin() + 1, pic.colours.end());  // the palette turns
            s.scale(pic.pixels.data(), pic.colours, out.data(), static_cast<std::size_t>(c.w) * 4);
            EXPECT_EQ(out, scaled(pic, c.w, c.h, c.kx, c.ky, true, static_cast<std::size_t>(c.w) * 4)) << name(c);
        }
    }
}

}  // namespace

namespace {

// What the window shows, fixed to the bit: every scaled picture hashed at the sizes a player
// meets (the first window, a full-HD screen, twice that, an odd size) in each look. A faster
// scaler must give these very pixels; the hashes were taken from the plain loops.
std::uint64_t fnv(const std::vector<std::uint32_t>& v) {
    std::uint64_t h = 1469598103934665603u;
    for (const std::uint32_t p : v)
        for (int b = 0; b < 4; ++b) h = (h ^ ((p >> (8 * b)) & 0xFFu)) * 1099511628211u;
    return h;
}

TEST(Scaler, GivesTheSamePixelsBitForBit) {
    struct Case {
        Size size;
        bool smooth;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {{960, 720, 3, 3}, true,0x0060122606a8b7a3u}, {{1440, 1080, 4, 4}, true,0x1b5a22ffb7046c17u}, {{1920, 1440, 6, 6}, true,0x231a2585d094e2dbu},
        {{1003, 677, 3, 3}, true,0x4942b6c21841d275u}, {{1440, 1080, 4, 5}, true,0xdfd99a3e4f0b3da3u}, {{960, 720, 1, 1}, false,0x43794c9c3ef6cd6bu},
        {{1920, 1440, 1, 1}, false,0x4a2be267cc85bfffu}, {{1280, 800, 4, 4}, true,0x37cf012ffcbe41c3u},
    };
    const Picture pic;
    for (const Case& c : cases) {
        const auto out = scaled(pic, c.size.w, c.size.h, c.size.kx, c.size.ky, c.smooth, static_cast<std::size_t>(c.size.w) * 4);
        EXPECT_EQ(fnv(out), c.hash) << name(c.size) << (c.smooth ? " sharp" : " hard");
    }
}

}  // namespace
