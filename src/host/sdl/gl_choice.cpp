#include "host/sdl/gl_choice.hpp"

#include "host/sdl/gl_cache.hpp"

#include <SDL_opengl.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace host {
namespace {

// Long enough for a GL driver's first start on a slow machine (its shader cache cold); past it
// the window is made for GL, as it always could be.
constexpr int kProbeMs = 4000;

const char* gl_renderer_name() {
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get == nullptr) return nullptr;
    return reinterpret_cast<const char*>(get(GL_RENDERER));
}

#ifndef _WIN32  // the probe forks; on Windows there is none to run (gl_probe_windows.cpp)
// In the child: one hidden GL window on the display, its renderer's name, one byte of answer,
// then the files the GL loaded, a line each.
[[noreturn]] void probe_child(int answer_fd) {
    // Whatever the driver has to say about itself is said again by the game's own GL, if any.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    std::string out(1, 'U');
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        const std::vector<std::string> before = mapped_files();
        SDL_Window* w = SDL_CreateWindow("pipewell-probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext c = w != nullptr ? SDL_GL_CreateContext(w) : nullptr;
        const char* name = c != nullptr ? gl_renderer_name() : nullptr;
        out[0] = name == nullptr ? 'N' : software_gl_name(name) ? 'S' : 'H';
        for (const std::string& f : files_added(before, mapped_files())) {
            out += f;
            out += '\n';
        }
    }
    for (std::size_t done = 0; done < out.size();) {
        const ssize_t n = write(answer_fd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    _exit(0);  // nothing of the parent's is to be run or flushed here
}
#endif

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

#ifndef _WIN32
GlProbe probe_gl(std::vector<std::string>* gl_files) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return GlProbe::Unknown;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return GlProbe::Unknown;
    }
    if (pid == 0) {
        close(fds[0]);
        probe_child(fds[1]);
    }
    close(fds[1]);
    // The answer and the files' names, until the child closes its end.
    std::string got;
    bool ended = false;
    pollfd pf{fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeMs);
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        const int ready = poll(&pf, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        got.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (!ended) kill(pid, SIGKILL);  // stuck in its driver
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    const char answer = ended && !got.empty() ? got[0] : 'U';
    if (gl_files != nullptr && answer != 'U') {
        std::size_t at = 1;
        for (std::size_t nl; (nl = got.find('\n', at)) != std::string::npos; at = nl + 1) gl_files->push_back(got.substr(at, nl - at));
    }
    switch (answer) {
    case 'H': return GlProbe::Hardware;
    case 'S': return GlProbe::Software;
    case 'N': return GlProbe::NoGl;
    default: return GlProbe::Unknown;
    }
}
#endif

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
