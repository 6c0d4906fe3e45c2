// The first window's size on desktops of many sizes and pixel densities, the remembered size
// made sane, a remembered place only while a screen is there, and the drawable's pixel density.
#include <gtest/gtest.h>

#include <vector>

#include "host/window_size.hpp"

namespace {

using host::Size;

TEST(WindowSize, TheFirstWindowIsTheLargestWholeMultipleIn85PercentOfTheUsableArea) {
    const struct {
        int usable_w, usable_h;
        double ratio;
        Size want;
    } cases[] = {
        {1366, 768, 1.0, {640, 480}},     // 85 % is 1161 x 652: three times 240 is 720, too tall
        {1366, 728, 1.0, {640, 480}},     // a panel of 40 points
        {1920, 1080, 1.0, {960, 720}},    // 1632 x 918: four times 240 is 960, too tall
        {1920, 1040, 1.0, {960, 720}},
        {2560, 1440, 1.0, {1600, 1200}},  // 2176 x 1224: five times
        {3840, 2160, 1.0, {2240, 1680}},  // 3264 x 1836: seven times
        {3840, 2120, 1.0, {2240, 1680}},
        {1024, 768, 1.0, {640, 480}},
        {800, 600, 1.0, {640, 480}},      // 680 x 510
        {640, 480, 1.0, {320, 240}},
        {320, 240, 1.0, {320, 240}},      // the least there is, even where it is more than 85 %
        {200, 100, 1.0, {320, 240}},
        {0, 0, 1.0, {320, 240}},          // a display that says nothing
        {-5, 700, 1.0, {320, 240}},
        {1440, 900, 2.0, {960, 720}},     // a doubled screen: 2448 x 1530 pixels, six times
        {1280, 800, 2.0, {800, 600}},     // 2176 x 1360 pixels: five times, 1600 x 1200 pixels
        {1920, 1080, 1.5, {1067, 800}},   // 2448 x 1377 pixels: five times, 1600 x 1200 pixels
        {1536, 864, 1.25, {768, 576}},    // 1632 x 918 pixels: three times, 960 x 720 pixels
        {1920, 1080, 0.0, {960, 720}},    // no density known: one pixel a point
        {1920, 1080, 100.0, {960, 720}},
    };
    for (const auto& c : cases) {
        const Size got = host::first_window_size(c.usable_w, c.usable_h, c.ratio);
        EXPECT_EQ(got, c.want) << c.usable_w << "x" << c.usable_h << " at " << c.ratio << ": " << got.w << "x" << got.h;
        // It always fits the usable area where that holds the least window at all.
        if (c.usable_w >= 320 && c.usable_h >= 240) {
            EXPECT_LE(got.w, c.usable_w);
            EXPECT_LE(got.h, c.usable_h);
        }
    }
}

TEST(WindowSize, ARememberedSizeIsKeptAboveTheLeastAndDamagedOnesAreDropped) {
    const struct {
        Size remembered, want;
    } cases[] = {
        {{960, 720}, {960, 720}}, {{1000, 500}, {1000, 500}}, {{100, 100}, {320, 240}},
        {{319, 900}, {320, 900}}, {{0, 720}, {0, 0}},         {{-960, 720}, {0, 0}},
        {{960, 99999}, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(host::sane_window_size(c.remembered), c.want) << c.remembered.w << "x" << c.remembered.h;
}

// A size asked for never opens larger than the desktop: one that fits stays, one that does not
// becomes the widest 4:3 that fits; the 8192 limit holds before any desktop is known.
TEST(WindowSize, AnAskedSizeIsKeptWithinTheDesktop) {
    const struct {
        Size wanted;
        int usable_w, usable_h;
        Size want;
    } cases[] = {
        {{960, 720}, 1280, 1024, {960, 720}},     // fits: as asked, whatever its shape
        {{1280, 1024}, 1280, 1024, {1280, 1024}}, // exactly the area
        {{1000, 400}, 1280, 1024, {1000, 400}},
        {{5000, 4000}, 1280, 1024, {1280, 960}},  // a bigger monitor last time: 4:3, as wide as fits
        {{5000, 4000}, 1920, 1040, {1386, 1039}}, // a wide desktop: as tall as fits
        {{8192, 8192}, 1280, 1024, {1280, 960}},
        {{1300, 700}, 1280, 1024, {1280, 960}},   // one side too long is enough
        {{960, 720}, 200, 100, {320, 240}},       // never below the least window
        {{5000, 4000}, 0, 0, {5000, 4000}},       // a desktop that says nothing
        {{0, 0}, 1280, 1024, {0, 0}},             // nothing asked: the first size is chosen
    };
    for (const auto& c : cases) {
        const Size got = host::fit_to_desktop(c.wanted, c.usable_w, c.usable_h);
        EXPECT_EQ(got, c.want) << c.wanted.w << "x" << c.wanted.h << " on " << c.usable_w << "x" << c.usable_h << ": " << got.w << "x" << got.h;
    }
    EXPECT_EQ(host::sane_window_size({host::kLargestWindow, host::kLargestWindow}), (Size{host::kLargestWindow, host::kLargestWindow}));
    EXPECT_EQ(host::sane_window_size({host::kLargestWindow + 1, 720}), (Size{0, 0}));
}

TEST(WindowSize, ARememberedPlaceCountsOnlyWhereItsMiddleIsOnAScreen) {
    const std::vector<host::Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const struct {
        int x, y;
        bool on;
    } cases[] = {
        {100, 100, true}, {2000, 100, true}, {-400, 100, true},  // half off the left edge still shows its middle
        {-700, 100, false}, {3300, 100, false}, {100, 1000, false}, {1800, 900, false},  // below the second screen
    };
    for (const auto& c : cases) EXPECT_EQ(host::on_some_screen(c.x, c.y, {960, 720}, two), c.on) << c.x << "," << c.y;
    EXPECT_FALSE(host::on_some_screen(0, 0, {960, 720}, {}));
}

TEST(WindowSize, PixelsPerPointComeFromTheDrawable) {
    const struct {
        Size window, drawable;
        double want;
    } cases[] = {
        {{960, 720}, {960, 720}, 1.0},  {{960, 720}, {1920, 1440}, 2.0}, {{800, 600}, {1200, 900}, 1.5},
        {{800, 600}, {1600, 1000}, 5.0 / 3.0},  // a drawable not of the window's shape: the smaller ratio
        {{0, 0}, {1920, 1440}, 1.0},    {{960, 720}, {0, 0}, 1.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(host::pixels_per_point(c.window, c.drawable), c.want);
}

}  // namespace
