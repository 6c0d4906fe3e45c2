// Where the picture goes in windows of many sizes: 4:3, centred, the largest whole blow-up that fits.
#include <gtest/gtest.h>

#include "host/geometry.hpp"
#include "host/screenshot.hpp"
#include "host_support.hpp"
#include "support/fixture.hpp"

namespace {

TEST(Geometry, FourByThreeCentredWithTheLargestWholeFactor) {
    const struct {
        int w, h;
        host::Rect dest;
        int factor;
    } cases[] = {
        {960, 720, {0, 0, 960, 720}, 3},          // the window as it opens
        {1920, 1440, {0, 0, 1920, 1440}, 6},      // the same on a high-DPI screen (drawable twice as big)
        {640, 480, {0, 0, 640, 480}, 2},
        {320, 240, {0, 0, 320, 240}, 1},
        {1920, 1080, {240, 0, 1440, 1080}, 4},    // bars left and right
        {2560, 1600, {213, 0, 2133, 1600}, 6},    // odd: 4/3 of 1600 rounds to 2133
        {3840, 2160, {480, 0, 2880, 2160}, 9},
        {800, 1000, {0, 200, 800, 600}, 2},       // bars above and below
        {1001, 751, {0, 0, 1001, 751}, 3},        // 1001 * 3/4 = 750.75: rounds to the full height
        {1003, 600, {101, 0, 800, 600}, 2},       // odd margins lose their half pixel on the right
        {641, 480, {0, 0, 640, 480}, 2},
        {639, 479, {0, 0, 639, 479}, 1},          // just too small for 2
        {100, 60, {10, 0, 80, 60}, 1},            // smaller than the screen: never below 1
        {1, 1, {0, 0, 1, 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const host::Placement p = host::place_picture(c.w, c.h);
        EXPECT_EQ(p.dest, c.dest) << p.dest.x << "," << p.dest.y << " " << p.dest.w << "x" << p.dest.h;
        EXPECT_EQ(p.factor, c.factor);
        // Whatever the size, the rectangle stays inside and the blown-up picture inside it.
        EXPECT_GE(p.dest.x, 0);
        EXPECT_GE(p.dest.y, 0);
        EXPECT_LE(p.dest.x + p.dest.w, c.w);
        EXPECT_LE(p.dest.y + p.dest.h, c.h);
        if (p.factor > 1) {
            EXPECT_LE(320 * p.factor, p.dest.w);
            EXPECT_LE(200 * p.factor, p.dest.h);
        }
    }
}

TEST(Geometry, NothingToDrawInAnEmptyWindow) {
    for (const auto& [w, h] : {std::pair{0, 0}, {0, 720}, {960, 0}, {-5, 100}}) {
        const host::Placement p = host::place_picture(w, h);
        EXPECT_EQ(p.dest.w * p.dest.h, 0);
        EXPECT_EQ(p.factor, 1);
    }
}

TEST(ScreenshotNames, TakeTheFirstFreeNumber) {
    pwtest::TempDir dir;
    EXPECT_EQ(host::next_screenshot_path(".")->filename(), "pipewell-0001.png");
    hosttest::write_file("pipewell-0001.png", "x");
    hosttest::write_file("pipewell-0002.png", "x");
    hosttest::write_file("pipewell-0004.png", "x");
    EXPECT_EQ(host::next_screenshot_path(".")->filename(), "pipewell-0003.png");
    hosttest::fs::create_symlink("nowhere", "pipewell-0003.png");  // a dangling link still holds its name
    EXPECT_EQ(host::next_screenshot_path(".")->filename(), "pipewell-0005.png");
}

}  // namespace
