// pipewell without a display: one clear line, status 1, nothing from SDL on the terminal, and no
// game played unseen on a driver that shows nothing.
#include <gtest/gtest.h>

#include <string>

#include "host/sdl/window_host.hpp"
#include "host_support.hpp"
#include "support/fixture.hpp"

namespace {

TEST(WindowProgram, WithoutADisplaySaysSoInOneLine) {
    pwtest::TempDir dir;
    // Built with the sanitizers, the leak checker is told about D-Bus, which SDL leaves behind.
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LSAN_OPTIONS=suppressions=" +
                            hosttest::sh_quote(std::string(PW_LSAN_SUPP) + ":print_suppressions=0") + " ";
    const std::string exe = "timeout 20 " + hosttest::sh_quote(PW_PIPEWELL);
    const std::string cases[] = {
        env + exe,                                     // no display named at all
        env + "DISPLAY=:93 SDL_VIDEODRIVER=x11 " + exe,  // one named but not there: SDL fails to start
        env + "DISPLAY=:999 " + exe,                     // not there, and no driver asked for: never offscreen
        env + "WAYLAND_DISPLAY=nowhere XDG_RUNTIME_DIR=" + hosttest::sh_quote(dir.path().string()) + " " + exe,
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
