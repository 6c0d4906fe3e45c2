// What the window says on the picture, through the whole window host on SDL's dummy video
// driver: F12 with no data folder to take the picture says so there, as stderr does.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "host/notice.hpp"
#include "host/sdl/window_host.hpp"
#include "pc/paths.hpp"
#include "support/env.hpp"
#include "window_support.hpp"

namespace {

std::string said;

// F12, then the notices looked at on the window's clock until one is shown (or a while passes).
int screenshot_and_look() {
    hosttest::wait_ticks(2);
    hosttest::key_event(SDL_KEYDOWN, SDL_SCANCODE_F12);
    hosttest::key_event(SDL_KEYUP, SDL_SCANCODE_F12);
    for (int i = 0; i < 40 && said.empty(); ++i) {
        hosttest::wait_ticks(1);
        said = host::notices().shown(SDL_GetTicks64() * 1000);
    }
    return 0;
}

TEST(WindowNotices, AScreenshotWithNoDataFolderIsSaidOnThePicture) {
#ifdef _WIN32
    GTEST_SKIP() << "the data folder there is %APPDATA%'s";
#else
    pwtest::set_env("SDL_VIDEODRIVER", "dummy");
    pwtest::set_env("XDG_DATA_HOME", "/dev/null/data");  // a folder under a file: never made
    pc::set_file_layout(pc::FileLayout::Player);
    host::notices().clear();
    said.clear();
    host::WindowConfig config;
    config.size = {320, 240};
    const int status = host::run_window(&screenshot_and_look, config);
    pc::set_file_layout(pc::FileLayout::Here);
    pwtest::unset_env("XDG_DATA_HOME");
    pwtest::unset_env("SDL_VIDEODRIVER");
    host::notices().clear();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(said, "Screenshot not saved: no data folder");
#endif
}

}  // namespace
