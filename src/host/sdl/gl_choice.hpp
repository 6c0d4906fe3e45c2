// GL or not, decided before the window exists. A renderer that needs GL on a window made without
// it makes SDL destroy the window and make it anew (leaving the window system a stale id), so the
// window is made once, with the flags its renderer needs. And where the GL itself draws in
// software (Mesa's llvmpipe under a virtual X server or on a machine without a GPU), SDL's own
// software renderer does the same plain copy for far less: loading that GL alone costs the
// process some 60 MB and a thread per core. Whether the GL draws in software is asked of a
// short-lived child process, so that its driver never loads into the game's.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace host {

// What the GL of this display turned out to be.
enum class GlProbe {
    Hardware,  // a GPU draws
    Software,  // the CPU draws (llvmpipe, softpipe, swrast)
    NoGl,      // no GL context could be made
    Unknown,   // no answer (the probe could not run, or took too long)
    SystemDefault,  // not asked: the system's own renderer is the default (Direct3D on Windows)
};

struct RendererPlan {
    bool gl_window = false;  // the window is made with SDL_WINDOW_OPENGL
    bool gles = false;       // ... for OpenGL ES 2 (its renderer wants that context)
    bool software = false;   // SDL's software renderer is asked for
    bool players = false;    // the player named the renderer in SDL_RENDER_DRIVER: SDL picks it
    GlProbe probe = GlProbe::Unknown;  // what the probe said, when it was asked
    friend bool operator==(const RendererPlan&, const RendererPlan&) = default;
};

// The plan for the player's SDL_RENDER_DRIVER (null or empty: none named); probe is called only
// when the answer depends on it.
RendererPlan plan_renderer(const char* players_driver, const std::function<GlProbe()>& probe);

// Asks a child process, which makes a hidden GL window on the display SDL would use, for its GL
// renderer's name, and in gl_files the files its GL loaded. Call before SDL_Init, while the
// process has no other thread. (On Windows: SystemDefault, without asking.)
GlProbe probe_gl(std::vector<std::string>* gl_files = nullptr);

// Whether a GL renderer's name is one of a GL that draws in software.
bool software_gl_name(const std::string& name);

// Sets what the plan needs before the window is made (the GL context's kind, the software
// renderer's surface kept off GL) and gives the window's flags for it.
Uint32 prepare_window_flags(const RendererPlan& plan);

// The renderer for a window made with prepare_window_flags(plan): vsync where it has it.
SDL_Renderer* make_renderer(SDL_Window* window, const RendererPlan& plan);

}  // namespace host
