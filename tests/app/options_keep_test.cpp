// What the options screen changed is kept in the settings, and nothing else: not the command
// line's choices for one run, not the window's size.
#include <gtest/gtest.h>

#include "app/launch.hpp"

namespace {

TEST(KeepOptions, OnlyWhatChangedBetweenTwoMomentsIsWritten) {
    app::CommandLine cl;
    cl.scale = host::ScaleMode::Integer;  // for this run only
    app::Settings s;
    s.keys = {{26, host::ScanCode{0x48, true}}};  // w: Up, the player's own
    const host::WindowConfig before = app::window_config(s, cl);

    host::WindowConfig now = before;
    now.tap_assist = true;
    now.keys.emplace_back(4, host::ScanCode{0x4B, true});  // a: Left, bound on the screen
    now.pad.letters = "x";
    const app::Settings kept = app::keep_options(s, before, now);
    EXPECT_TRUE(kept.tap_assist);
    EXPECT_EQ(kept.view.scale, host::ScaleMode::Sharp);  // the command line's, never written
    const std::vector<app::KeyBinding> keys = {{26, host::ScanCode{0x48, true}}, {4, host::ScanCode{0x4B, true}}};
    EXPECT_EQ(kept.keys, keys);
    EXPECT_EQ(kept.pad.letters, "x");

    // The scale chosen on the screen is the player's, and kept.
    host::WindowConfig later = now;
    later.view.scale = host::ScaleMode::Nearest;
    EXPECT_EQ(app::keep_options(kept, now, later).view.scale, host::ScaleMode::Nearest);
    EXPECT_EQ(app::keep_options(kept, now, now), kept);
}

}  // namespace
