// On a real X server (run under xvfb-run): the window is made once, with the flags its renderer
// needs, on every path (a renderer needing GL on a window made without it would make SDL destroy
// the window and make it anew); a plan for a GPU keeps SDL's accelerated renderer even where the
// GL here draws in software (Xvfb's); and the probe leaves no GL in the process that asks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "host/sdl/gl_choice.hpp"
#include "host/sdl/presenter.hpp"
// Last: the X headers it brings define words the others use.
#include <SDL_syswm.h>
#include "support/env.hpp"

namespace {

using host::GlProbe;
using host::RendererPlan;

unsigned long x_window(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

int threads() {
    std::ifstream f("/proc/self/status");
    for (std::string l; std::getline(f, l);)
        if (l.rfind("Threads:", 0) == 0) return std::atoi(l.c_str() + 8);
    return -1;
}

// The GL libraries mapped into this process (a checked build preloads the software driver).
std::set<std::string> gl_libraries() {
    std::set<std::string> out;
    std::ifstream f("/proc/self/maps");
    for (std::string l; std::getline(f, l);)
        for (const char* lib : {"libGL", "libEGL", "_dri.so", "libLLVM", "libgallium"})
            if (l.find(lib) != std::string::npos) out.insert(l.substr(l.find('/') == std::string::npos ? 0 : l.find('/')));
    return out;
}

bool have_display() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

// Every test of this file starts SDL afresh, as the program does once.
class WindowGl : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_display()) GTEST_SKIP() << "no X server";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    void TearDown() override {
        SDL_Quit();
        pwtest::unset_env("SDL_RENDER_DRIVER");
        pwtest::unset_env("SDL_FRAMEBUFFER_ACCELERATION");
        SDL_ResetHints();
    }
};

// Asked before SDL starts, as the program does: the answer comes from a child process, and this
// process has no GL loaded and no thread more afterwards.
TEST_F(WindowGl, TheProbeLeavesNoGlBehind) {
    const std::set<std::string> gl_before = gl_libraries();
    const int before = threads();
    const GlProbe p = host::probe_gl();
    // Xvfb's GL is Mesa's, drawn by the CPU.
    EXPECT_EQ(p, GlProbe::Software);
    EXPECT_EQ(gl_libraries(), gl_before) << "the probe loaded GL into the process that asked";
    EXPECT_EQ(threads(), before);
}

struct PathCase {
    const char* name;
    const char* players_driver;  // SDL_RENDER_DRIVER, null when unset
    GlProbe probe;               // the answer the probe is made to give
    const char* renderer;        // SDL's name of the renderer the window gets
    bool gl_window;
};

TEST_F(WindowGl, TheWindowIsMadeOnceWithTheRendererItsPlanWants) {
    const PathCase cases[] = {
        {"GL draws in software", nullptr, GlProbe::Software, "software", false},
        {"no GL at all", nullptr, GlProbe::NoGl, "software", false},
        // As on a machine with a GPU: the probe's answer is the one thing told apart here.
        {"a GPU draws", nullptr, GlProbe::Hardware, "opengl", true},
        {"the probe did not answer", nullptr, GlProbe::Unknown, "software", true},
        {"the player's software", "software", GlProbe::Hardware, "software", false},
        {"the player's opengl", "opengl", GlProbe::Software, "opengl", true},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.players_driver != nullptr)
            pwtest::set_env("SDL_RENDER_DRIVER", c.players_driver);
        else
            pwtest::unset_env("SDL_RENDER_DRIVER");
        const RendererPlan plan = host::plan_renderer(SDL_GetHint(SDL_HINT_RENDER_DRIVER), [&] { return c.probe; });
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        {
            const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | host::prepare_window_flags(plan);
            host::WindowPtr w(SDL_CreateWindow("pipewell-test", 0, 0, 640, 480, flags));
            ASSERT_TRUE(w) << SDL_GetError();
            const unsigned long made = x_window(w.get());
            ASSERT_NE(made, 0u);
            host::Presenter presenter;
            std::string why;
            ASSERT_TRUE(presenter.open(w.get(), plan, why)) << why;
            EXPECT_STREQ(presenter.renderer_name(), c.renderer);
            EXPECT_EQ(x_window(w.get()), made) << "the window was made anew for its renderer";
            EXPECT_EQ((SDL_GetWindowFlags(w.get()) & SDL_WINDOW_OPENGL) != 0, c.gl_window);
            SDL_ShowWindow(w.get());
            EXPECT_TRUE(presenter.present());
            EXPECT_EQ(x_window(w.get()), made);
        }
        SDL_Quit();
    }
}

}  // namespace
