// GL or not, decided before the window exists: what each renderer the player names, and each
// answer of the probe, makes of the window and its renderer.
#include "host/sdl/gl_choice.hpp"

#include <gtest/gtest.h>

namespace {

using host::GlProbe;
using host::RendererPlan;

struct PlanCase {
    const char* driver;  // SDL_RENDER_DRIVER, null when unset
    GlProbe probe;       // what the probe would answer
    bool probed;         // the probe is asked
    bool gl_window, gles, software, players;
};

TEST(RendererPlan, FollowsThePlayersDriverElseTheProbe) {
    const PlanCase cases[] = {
        // The player's choice is kept whatever the GL is, and the probe is not run for it.
        {"software", GlProbe::Hardware, false, false, false, true, true},
        {"SOFTWARE", GlProbe::Hardware, false, false, false, true, true},
        {"opengl", GlProbe::Software, false, true, false, false, true},
        {"opengles2", GlProbe::Software, false, true, true, false, true},
        {"opengles", GlProbe::Software, false, true, true, false, true},
        // An empty setting is no setting.
        {"", GlProbe::Software, true, false, false, true, false},
        // A GPU draws: a window for GL, and SDL's accelerated renderer on it.
        {nullptr, GlProbe::Hardware, true, true, false, false, false},
        // The CPU would draw the GL: no GL at all, SDL's software renderer.
        {nullptr, GlProbe::Software, true, false, false, true, false},
        {nullptr, GlProbe::NoGl, true, false, false, true, false},
        // No answer: made for GL as it always could be, so a GPU is never lost.
        {nullptr, GlProbe::Unknown, true, true, false, false, false},
        // The system's own renderer (Direct3D): no GL window, and not SDL's software one.
        {nullptr, GlProbe::SystemDefault, true, false, false, false, false},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.driver != nullptr ? c.driver : "(unset)");
        SCOPED_TRACE(static_cast<int>(c.probe));
        bool asked = false;
        const RendererPlan p = host::plan_renderer(c.driver, [&] {
            asked = true;
            return c.probe;
        });
        EXPECT_EQ(asked, c.probed);
        EXPECT_EQ(p.gl_window, c.gl_window);
        EXPECT_EQ(p.gles, c.gles);
        EXPECT_EQ(p.software, c.software);
        EXPECT_EQ(p.players, c.players);
        EXPECT_EQ(p.probe, c.probed ? c.probe : GlProbe::Unknown);
    }
}

TEST(RendererPlan, KnowsTheGlsThatDrawInSoftware) {
    for (const char* soft : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "Software Rasterizer"})
        EXPECT_TRUE(host::software_gl_name(soft)) << soft;
    for (const char* gpu : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                            "NVIDIA GeForce GTX 1060/PCIe/SSE2", "virgl", ""})
        EXPECT_FALSE(host::software_gl_name(gpu)) << gpu;
}

}  // namespace
