// What the options screen changed is kept in the settings, and nothing else: not the command
// line's choices for one run, not the window's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launch.hpp"
#include "app/settings.hpp"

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
    // In the order of the game keys, as the file reads them back: Left's a before Up's w.
    const std::vector<app::KeyBinding> keys = {{4, host::ScanCode{0x4B, true}}, {26, host::ScanCode{0x48, true}}};
    EXPECT_EQ(kept.keys, keys);
    EXPECT_EQ(kept.pad.letters, "x");

    // The scale chosen on the screen is the player's, and kept.
    host::WindowConfig later = now;
    later.view.scale = host::ScaleMode::Nearest;
    EXPECT_EQ(app::keep_options(kept, now, later).view.scale, host::ScaleMode::Nearest);
    EXPECT_EQ(app::keep_options(kept, now, now), kept);

    // Recording games: offered in the window, and kept for the next start.
    ASSERT_TRUE(later.keeps_recordings);
    ASSERT_FALSE(later.record);
    host::WindowConfig recording = later;
    recording.record = true;
    EXPECT_TRUE(app::keep_options(kept, later, recording).record);
}

// The letter picker's button in the file: a button by name, or none; a stick is refused.
TEST(KeepOptions, TheLetterPickersButtonReadsAndWritesBack) {
    const struct {
        const char* line;
        const char* letters;
        bool warned;
    } cases[] = {{"letters = X", "x", false}, {"letters = none", "", false}, {"letters = leftx-", "y", true}, {"letters = bogus", "y", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> warnings;
        const app::Settings s = app::parse_settings(std::string("[gamepad]\n") + c.line + "\n", warnings);
        EXPECT_EQ(s.pad.letters, c.letters);
        EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
        std::vector<std::string> again;
        EXPECT_EQ(app::parse_settings(app::format_settings(s), again), s);
        EXPECT_TRUE(again.empty());
        app::Settings changed = s;
        changed.pad.letters = "rightshoulder";
        const std::string edited = app::edit_settings(std::string("# mine\n[gamepad]\n") + c.line + "\n", s, changed);
        EXPECT_EQ(app::parse_settings(edited, again).pad.letters, "rightshoulder");
        EXPECT_EQ(edited.rfind("# mine\n", 0), 0u);
    }
}

// What the window's keeper says on standard error as its tries go: "" a save that worked, else
// a failure's reason; each failure said or not.
TEST(UnkeptSaying, EachReasonIsSaidOnceUntilItChangesOrASaveWorks) {
    const struct {
        const char* what;
        std::vector<std::string> tries;
        std::vector<bool> said;  // for each failure, in order
    } cases[] = {
        {"one failure", {"not a folder"}, {true}},
        {"the same reason every retry", {"not a folder", "not a folder", "not a folder", "not a folder"}, {true, false, false, false}},
        {"a new reason", {"held by another game", "held by another game", "read-only", "read-only"}, {true, false, true, false}},
        {"a reason back again after another", {"a", "b", "a"}, {true, true, true}},
        {"failing again after a save", {"read-only", "", "read-only", "read-only"}, {true, true, false}},
        {"saves only", {"", ""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::UnkeptSaying saying;
        std::vector<bool> said;
        for (const std::string& why : c.tries) {
            if (why.empty()) saying.saved();
            else said.push_back(saying.failed(why));
        }
        EXPECT_EQ(said, c.said);
    }
}

}  // namespace
