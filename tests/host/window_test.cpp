// pipewell without a display: one clear line, status 1, nothing from SDL on the terminal.
#include <gtest/gtest.h>

#include <string>

#include "host/sdl/window_host.hpp"
#include "host_support.hpp"
#include "support/fixture.hpp"

namespace {

TEST(WindowProgram, WithoutADisplaySaysSoInOneLine) {
    pwtest::TempDir dir;
    const std::string exe = hosttest::sh_quote(PW_PIPEWELL);
    const std::string cases[] = {
        // no display named at all
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + exe,
        // a display named but not there: SDL itself fails to start
        "env -u WAYLAND_DISPLAY DISPLAY=:93 SDL_VIDEODRIVER=x11 timeout 20 " + exe,
    };
    for (const std::string& cmd : cases) {
        SCOPED_TRACE(cmd);
        const hosttest::Run r = hosttest::run(cmd, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string(host::kNoDisplayMessage) + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(hosttest::fs::is_empty(dir.path()));  // no screenshot, no score file, nothing
    }
}

}  // namespace
