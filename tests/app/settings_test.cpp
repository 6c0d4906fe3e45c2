// The settings file: what it keeps reads back the same, a damaged one costs warnings and never
// the game, the write is whole or nothing; and which of a run's changes are kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/launch.hpp"
#include "app/settings.hpp"
#include "support/tempdir.hpp"

namespace {

namespace fs = std::filesystem;
using app::Settings;

host::ScanCode key(const char* name) { return host::key_from_name(name)->key; }
int usage(const char* name) { return host::key_from_name(name)->usage; }

Settings parse(const std::string& text, std::vector<std::string>& warnings) { return app::parse_settings(text, warnings); }

Settings everything_changed() {
    Settings s;
    s.fullscreen = true;
    s.window = {1280, 960};
    s.has_position = true;
    s.x = -20;
    s.y = 44;
    s.view = {host::ScaleMode::Integer, false};
    s.pause_on_focus_loss = false;
    s.tap_assist = true;
    s.keys = {{usage("a"), key("left")}, {usage("d"), key("right")}, {usage("w"), key("up")},
              {usage("s"), key("down")}, {usage("space"), key("down")}, {usage("q"), key("esc")}};
    s.pad.bindings = {{{host::PadSource::Kind::Button, host::pad::kX}, key("left")},
                      {{host::PadSource::Kind::AxisPlus, host::pad::kRightX}, key("right")},
                      {{host::PadSource::Kind::Button, host::pad::kY}, key("enter")}};
    s.pad.dead_zone = 12000;
    return s;
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
    for (const Settings& s : {Settings{}, everything_changed()}) {
        std::vector<std::string> warnings;
        const std::string text = app::format_settings(s);
        EXPECT_EQ(parse(text, warnings), s) << text;
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
}

TEST(Settings, TheDefaults) {
    const Settings s;
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.window, (host::Size{0, 0}));  // chosen from the desktop
    EXPECT_EQ(s.view.scale, host::ScaleMode::Sharp);
    EXPECT_TRUE(s.view.aspect);
    EXPECT_TRUE(s.pause_on_focus_loss);
    EXPECT_FALSE(s.tap_assist);
    EXPECT_TRUE(s.keys.empty());
    EXPECT_EQ(s.pad.bindings.size(), 10u);
    EXPECT_EQ(s.pad.dead_zone, host::kDefaultDeadZone);
}

TEST(Settings, ADamagedFileGivesTheDefaultsOfWhatItSpoilsWithOneWarningEach) {
    const Settings d;
    const struct {
        std::string text;
        std::vector<std::string> warnings;  // each begins with its line number
        Settings want;
    } cases[] = {
        {"", {}, d},
        {"[window]\nfullscreen = maybe\nscale = nearest\n", {"2: fullscreen is on or off, not 'maybe'"},
         [] { Settings s; s.view.scale = host::ScaleMode::Nearest; return s; }()},
        {"[window]\nwidth = wide\nheight = -3\nwidth = 800\nheight = 600\n",
         {"2: width is a whole number of points, not 'wide'", "3: height is a whole number of points, not '-3'"},
         [] { Settings s; s.window = {800, 600}; return s; }()},
        {"[window]\nx = 1e9\nsize = 3\n", {"2: x is a whole number of points, not '1e9'", "3: no setting 'size' in [window]"}, d},
        {"fullscreen = on\n[colours]\nsky = blue\n",
         {"1: no setting 'fullscreen' outside a section", "3: no setting 'sky' in [colours]"}, d},
        {"[window]\nscale = blurry\n", {"2: scale is sharp, nearest or integer, not 'blurry'"}, d},
        {"[input]\ntap_assist = 2\n", {"2: tap_assist is on or off, not '2'"}, d},
        {"[keys]\njump = space\nleft = a, ü, f13\n",
         {"2: no game key 'jump' to bind (left, right, up, down, enter, esc)",
          "3: no key 'ü' (a to z, 0 to 9, space, tab, backspace, f1 to f12, the arrows)",
          "3: no key 'f13' (a to z, 0 to 9, space, tab, backspace, f1 to f12, the arrows)"},
         [] { Settings s; s.keys = {{usage("a"), key("left")}}; return s; }()},
        {"[gamepad]\ndead_zone = 0\nup = a, rocket\n",
         {"2: dead_zone is a whole number from 1 to 32000, not '0'",
          "3: no gamepad button or axis 'rocket' (a, b, x, y, back, start, dpleft, leftx-, ...)"},
         [] { Settings s; s.pad.bindings = {{{host::PadSource::Kind::Button, host::pad::kA}, key("up")}}; return s; }()},
        {"[window\nfullscreen = on\n",  // a broken section heading leaves what follows in no section
         {"2: no setting 'fullscreen' outside a section", "1: not a setting (NAME = VALUE) nor a [section]; lines like it skipped"},
         d},
        {"[window]\njust words\naspect = off\n", {"2: not a setting (NAME = VALUE) nor a [section]; lines like it skipped"},
         [] { Settings s; s.view.aspect = false; return s; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> warnings;
        const Settings got = parse(c.text, warnings);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(got, c.want);
    }
}

TEST(Settings, BinaryJunkIsReadWithoutHarm) {
    std::string junk;
    std::uint32_t v = 12345;
    for (int i = 0; i < 5000; ++i) {
        v = v * 1103515245u + 12345u;
        junk += static_cast<char>(v >> 24);
    }
    junk += std::string(3000, 'x') + "\n[window]\n" + std::string("\0\0scale = nearest\n", 18) + "aspect = off\n";
    std::vector<std::string> warnings;
    const Settings s = parse(junk, warnings);
    EXPECT_FALSE(warnings.empty());
    EXPECT_FALSE(s.view.aspect);  // the good line after the junk still counts
}

class SettingsFile : public ::testing::Test {
protected:
    pwtest::TempDir dir;
    fs::path path = dir.path() / "config" / "pipewell" / "pipewell.ini";
};

TEST_F(SettingsFile, IsMadeOnFirstWriteWithItsFolderAndReplacedWhole) {
    bool existed = true;
    EXPECT_EQ(app::load_settings(path, &existed), Settings{});
    EXPECT_FALSE(existed);
    EXPECT_FALSE(fs::exists(path.parent_path()));  // reading makes nothing

    std::string why;
    ASSERT_TRUE(app::save_settings(path, everything_changed(), why)) << why;
    EXPECT_EQ(app::load_settings(path, &existed), everything_changed());
    EXPECT_TRUE(existed);
    ASSERT_TRUE(app::save_settings(path, Settings{}, why)) << why;
    EXPECT_EQ(app::load_settings(path), Settings{});
    // Nothing but the file itself is left in the folder: no temporary one.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path.parent_path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"pipewell.ini"});
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(SettingsFile, AWriteThatCannotHappenLeavesTheOldFileAndSaysWhy) {
    std::string why;
    ASSERT_TRUE(app::save_settings(path, everything_changed(), why));
    // The folder's place taken by a plain file: nothing can be written there.
    const fs::path blocked = dir.path() / "blocked";
    std::ofstream(blocked) << "x";
    EXPECT_FALSE(app::save_settings(blocked / "pipewell" / "pipewell.ini", Settings{}, why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(app::save_settings({}, Settings{}, why));
    EXPECT_EQ(app::load_settings(path), everything_changed());
}

TEST_F(SettingsFile, AnUnreadableOrHugeFileGivesTheDefaults) {
    fs::create_directories(path);  // a folder where the file should be
    EXPECT_EQ(app::load_settings(path), Settings{});
    fs::remove(path);
    std::ofstream(path) << "[window]\nfullscreen = on\n" << std::string(100000, '#') << "\n";
    EXPECT_EQ(app::load_settings(path), Settings{});
}

TEST(SettingsPlace, FollowsTheConfigFolderOfThePlayer) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved_xdg = xdg != nullptr ? xdg : "";
    const char* home = std::getenv("HOME");
    const std::string saved_home = home != nullptr ? home : "";
    const struct {
        const char *xdg, *home;
        std::string want;
    } cases[] = {
        {"/x/conf", "/home/ann", "/x/conf/pipewell/pipewell.ini"},
        {"", "/home/ann", "/home/ann/.config/pipewell/pipewell.ini"},
        {"relative", "/home/ann", "/home/ann/.config/pipewell/pipewell.ini"},  // only an absolute path counts
        {nullptr, "/home/ann", "/home/ann/.config/pipewell/pipewell.ini"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        if (c.xdg != nullptr) setenv("XDG_CONFIG_HOME", c.xdg, 1); else unsetenv("XDG_CONFIG_HOME");
        if (c.home != nullptr) setenv("HOME", c.home, 1); else unsetenv("HOME");
        EXPECT_EQ(app::settings_path().string(), c.want);
    }
    if (xdg != nullptr) setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
    if (home != nullptr) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
}

TEST(Launch, TheCommandLineCountsForOneRunAndOnlyThePlayersChangesAreKept) {
    Settings s;
    s.window = {960, 720};
    app::CommandLine cl;
    cl.fullscreen = true;
    cl.size = host::Size{640, 480};
    cl.scale = host::ScaleMode::Nearest;
    cl.aspect = false;
    cl.pause_on_focus_loss = false;
    const host::WindowConfig c = app::window_config(s, cl);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_EQ(c.size, (host::Size{640, 480}));
    EXPECT_EQ(c.view, (host::ViewOptions{host::ScaleMode::Nearest, false}));
    EXPECT_FALSE(c.pause_on_focus_loss);
    EXPECT_EQ(app::window_config(s, {}).size, (host::Size{960, 720}));

    const auto end = [](bool fs0, bool fs1, host::Size z0, host::Size z1, int x0, int x1) {
        host::WindowEnd e;
        e.opened = true;
        e.fullscreen_at_start = fs0;
        e.fullscreen_at_end = fs1;
        e.size_at_start = z0;
        e.size_at_end = z1;
        e.x_at_start = x0;
        e.x_at_end = x1;
        return e;
    };
    const host::Size a{640, 480}, b{800, 600};
    const struct {
        host::WindowEnd end;
        bool fullscreen;
        host::Size window;
        bool placed;
    } cases[] = {
        {end(true, true, a, a, 5, 5), false, {960, 720}, false},  // fullscreen for this run only
        {end(false, true, a, a, 5, 5), true, {960, 720}, false},  // Alt+Enter while playing
        {end(true, false, a, a, 5, 5), false, {960, 720}, false},
        {end(false, false, a, b, 5, 5), false, b, false},         // resized by the player
        {end(false, false, a, a, 5, 90), false, {960, 720}, true},  // moved
        {end(false, false, a, {0, 0}, 5, 90), false, {960, 720}, false},  // nothing known of the window
    };
    for (const auto& c : cases) {
        const Settings kept = app::keep_changes(s, c.end);
        EXPECT_EQ(kept.fullscreen, c.fullscreen);
        EXPECT_EQ(kept.window, c.window);
        EXPECT_EQ(kept.has_position, c.placed);
    }
    EXPECT_EQ(app::keep_changes(s, host::WindowEnd{}), s);  // no window at all: nothing changes
}

}  // namespace
