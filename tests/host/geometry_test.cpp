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

TEST(Geometry, EveryWayOfFillingTheWindow) {
    using host::ScaleMode;
    const struct {
        ScaleMode scale;
        bool aspect;
        int w, h;
        host::Rect dest;
        int fx, fy;
    } cases[] = {
        {ScaleMode::Sharp, true, 960, 720, {0, 0, 960, 720}, 3, 3},      // the default is the 4:3 picture
        {ScaleMode::Nearest, true, 1920, 1080, {240, 0, 1440, 1080}, 4, 4},
        {ScaleMode::Sharp, false, 960, 720, {0, 60, 960, 600}, 3, 3},    // square pixels: 16:10
        {ScaleMode::Sharp, false, 1920, 1080, {96, 0, 1728, 1080}, 5, 5},
        {ScaleMode::Nearest, false, 1001, 751, {0, 62, 1001, 626}, 3, 3},  // 1001 * 10/16 = 625.6
        {ScaleMode::Integer, false, 960, 720, {0, 60, 960, 600}, 3, 3},
        {ScaleMode::Integer, false, 1920, 1080, {160, 40, 1600, 1000}, 5, 5},
        {ScaleMode::Integer, false, 639, 399, {159, 99, 320, 200}, 1, 1},
        // Whole multiples near 4:3: rows 6/5 as tall as the columns are wide where they fit.
        {ScaleMode::Integer, true, 1600, 1200, {0, 0, 1600, 1200}, 5, 6},
        {ScaleMode::Integer, true, 1920, 1080, {320, 40, 1280, 1000}, 4, 5},
        {ScaleMode::Integer, true, 960, 720, {0, 60, 960, 600}, 3, 3},
        {ScaleMode::Integer, true, 700, 1000, {30, 300, 640, 400}, 2, 2},  // a tall window: the width decides
        {ScaleMode::Integer, true, 320, 240, {0, 20, 320, 200}, 1, 1},
        // Too small for one whole copy: the picture fitted after all, never cut off.
        {ScaleMode::Integer, true, 300, 150, {50, 0, 200, 150}, 1, 1},
        {ScaleMode::Integer, false, 300, 150, {30, 0, 240, 150}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.scale)) + (c.aspect ? " 4:3 " : " square ") + std::to_string(c.w) +
                     "x" + std::to_string(c.h));
        const host::Placement p = host::place_picture(c.w, c.h, host::ViewOptions{c.scale, c.aspect});
        EXPECT_EQ(p.dest, c.dest) << p.dest.x << "," << p.dest.y << " " << p.dest.w << "x" << p.dest.h;
        EXPECT_EQ(p.factor, c.fx);
        EXPECT_EQ(p.factor_y, c.fy);
        EXPECT_LE(p.dest.x + p.dest.w, c.w);
        EXPECT_LE(p.dest.y + p.dest.h, c.h);
    }
}

TEST(Geometry, NothingToDrawInAnEmptyWindow) {
    for (const auto& [w, h] : {std::pair{0, 0}, {0, 720}, {960, 0}, {-5, 100}}) {
        for (const auto scale : {host::ScaleMode::Sharp, host::ScaleMode::Nearest, host::ScaleMode::Integer}) {
            const host::Placement p = host::place_picture(w, h, host::ViewOptions{scale, true});
            EXPECT_EQ(p.dest.w * p.dest.h, 0);
            EXPECT_EQ(p.factor, 1);
        }
    }
}

TEST(ScreenshotNames, TakeTheFirstFreeNumber) {
    pwtest::TempDir dir;
    EXPECT_EQ(host::next_screenshot_path(".")->filename(), "pipewell-0001.png");
    hosttest::write_file("pipewell-0001.png", "x");
    hosttest::write_file("pipewell-0002.png", "x");
    hosttest::write_file("pipewell-0004.png", "x");
    EXPECT_EQ(host::next_screenshot_path(".")->filename(), "pipewell-0003.png");
    // A dangling link still holds its name (where a user may make links: not wine, nor Windows
    // without the right to).
    std::error_code no_links;
    hosttest::fs::create_symlink("nowhere", "pipewell-0003.png", no_links);
    if (no_links) hosttest::write_file("pipewell-0003.png", "x");
    EXPECT_EQ(host::next_screenshot_path(".")->filename(), "pipewell-0005.png");
}

}  // namespace
