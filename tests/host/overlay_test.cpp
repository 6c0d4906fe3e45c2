// The window's own pause overlay over pictures of many sizes: everything dimmed, the word in
// white across the middle, and nothing written outside the picture however small it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/overlay.hpp"

namespace {

TEST(PauseOverlay, DimsEverythingAndWritesTheWordInsideThePicture) {
    const struct {
        int w, h;
        bool word_fits;
    } cases[] = {{960, 720, true}, {1440, 1080, true}, {321, 201, true}, {33, 9, true}, {7, 5, false}, {1, 1, false}};
    constexpr std::uint32_t kGrey = 0xFFC0A080u, kGuard = 0x12345678u;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const int stride = c.w + 3;  // padded rows, and a guard row below, must stay untouched
        std::vector<std::uint32_t> px(static_cast<std::size_t>(stride) * static_cast<std::size_t>(c.h + 1), kGuard);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) px[static_cast<std::size_t>(y * stride + x)] = kGrey;
        host::draw_paused(px.data(), c.w, c.h, static_cast<std::size_t>(stride) * 4);
        int white = 0, top = c.h, bottom = -1;
        for (int y = 0; y <= c.h; ++y) {
            for (int x = 0; x < stride; ++x) {
                const std::uint32_t p = px[static_cast<std::size_t>(y * stride + x)];
                if (y == c.h || x >= c.w) {
                    ASSERT_EQ(p, kGuard) << x << "," << y;
                    continue;
                }
                if (p == 0xFFFFFFFFu) {
                    ++white;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    continue;
                }
                // Dimmed: no channel above 3/8 of what it was, the alpha kept.
                ASSERT_EQ(p >> 24, 0xFFu);
                for (int shift : {16, 8, 0}) ASSERT_LE((p >> shift) & 0xFF, ((kGrey >> shift) & 0xFF) * 3 / 8) << x << "," << y;
            }
        }
        if (c.word_fits) {
            EXPECT_GT(white, 0);
            EXPECT_LE(top + bottom, c.h + 1);  // centred up and down, to the pixel
            EXPECT_GE(top + bottom, c.h - 2);
        }
    }
}

}  // namespace
