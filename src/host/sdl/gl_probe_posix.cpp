// The GL probe where a process can fork: a child makes the hidden GL window, so that its driver
// never loads into the game's own process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "host/sdl/gl_choice.hpp"

namespace host {
namespace {

// Long enough for a GL driver's first start on a slow machine (its shader cache cold); past it
// the window is made for GL, as it always could be.
constexpr int kProbeMs = 4000;

// In the child: one hidden GL window on the display, its renderer's name, one byte of answer.
[[noreturn]] void probe_child(int answer_fd) {
    // Whatever the driver has to say about itself is said again by the game's own GL, if any.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    char answer = 'U';
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Window* w = SDL_CreateWindow("pipewell-probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext c = w != nullptr ? SDL_GL_CreateContext(w) : nullptr;
        const char* name = c != nullptr ? gl_renderer_name() : nullptr;
        answer = name == nullptr ? 'N' : software_gl_name(name) ? 'S' : 'H';
    }
    [[maybe_unused]] const ssize_t n = write(answer_fd, &answer, 1);
    _exit(0);  // nothing of the parent's is to be run or flushed here
}

}  // namespace

GlProbe probe_gl() {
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
    char answer = 'U';
    pollfd pf{fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        const int got = poll(&pf, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (got > 0) {
            if (read(fds[0], &answer, 1) != 1) answer = 'U';
            break;
        }
        if (got == 0 || errno != EINTR) break;
    }
    close(fds[0]);
    if (answer == 'U') kill(pid, SIGKILL);  // stuck in its driver, or already gone
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    switch (answer) {
    case 'H': return GlProbe::Hardware;
    case 'S': return GlProbe::Software;
    case 'N': return GlProbe::NoGl;
    default: return GlProbe::Unknown;
    }
}

}  // namespace host
