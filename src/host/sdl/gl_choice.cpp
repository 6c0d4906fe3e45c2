#include "host/sdl/gl_choice.hpp"

#include <SDL_opengl.h>

#include <cstring>

namespace host {
namespace {

// A GL renderer on the window: does its GL draw in software after all? (When the probe could not
// tell beforehand.)
bool gl_draws_in_software(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || info.name == nullptr) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    const char* name = gl_renderer_name();
    return name != nullptr && software_gl_name(name);
}

SDL_Renderer* software_renderer(SDL_Window* window) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    return r != nullptr ? r : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

const char* gl_renderer_name() {
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get == nullptr) return nullptr;
    return reinterpret_cast<const char*>(get(GL_RENDERER));
}

bool software_gl_name(const std::string& name) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

RendererPlan plan_renderer(const char* players_driver, const std::function<GlProbe()>& probe) {
    RendererPlan p;
    if (players_driver != nullptr && *players_driver != '\0') {
        p.players = true;
        if (SDL_strcasecmp(players_driver, "software") == 0) {
            p.software = true;
        } else {
            // opengl, opengles2, opengles, or a name SDL knows and we do not: a window for GL.
            p.gl_window = true;
            p.gles = SDL_strncasecmp(players_driver, "opengles", 8) == 0;
        }
        return p;
    }
    p.probe = probe();
    switch (p.probe) {
    case GlProbe::Software:
    case GlProbe::NoGl: p.software = true; break;
    case GlProbe::Hardware:
    case GlProbe::Unknown: p.gl_window = true; break;
    case GlProbe::SystemDefault: break;
    }
    return p;
}

Uint32 prepare_window_flags(const RendererPlan& plan) {
    if (!plan.gl_window) {
        // The software renderer draws into the window's own surface; left to itself SDL may put
        // that surface on a GL texture, loading the GL after all. The window system's shared
        // memory it is (a player's own setting of the hint still wins).
        if (plan.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return 0;
    }
    // The context the renderer will ask for, so that the window SDL makes now already suits it.
    if (plan.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    return SDL_WINDOW_OPENGL;
}

SDL_Renderer* make_renderer(SDL_Window* window, const RendererPlan& plan) {
    if (plan.software) {
        // Named by the player, SDL's hint already says software; asked for, the flag does.
        return software_renderer(window);
    }
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (r == nullptr) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (r == nullptr) r = SDL_CreateRenderer(window, -1, 0);
    // Without the probe's answer the GL is known only now: in software, SDL's own renderer does
    // the copy for less. (The window stays made for GL; the software renderer draws into its
    // surface without making it anew.)
    if (r != nullptr && !plan.players && plan.probe == GlProbe::Unknown && gl_draws_in_software(r)) {
        SDL_DestroyRenderer(r);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = software_renderer(window);
    }
    return r;
}

}  // namespace host
