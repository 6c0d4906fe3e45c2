#include "host/sdl/x11_errors.hpp"

#include <atomic>

#if defined(PW_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace host {
namespace {

std::atomic<bool> gone{false};

#if defined(PW_HAVE_X11)
std::atomic<unsigned long> watched{0};
XErrorHandler next_handler = nullptr;
bool installed = false;

int on_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        const unsigned long ours = watched.load();
        if (ours != 0 && error->resourceid == ours) gone.store(true);
        return 0;
    }
    return next_handler != nullptr ? next_handler(display, error) : 0;
}
#endif

}  // namespace

#if defined(PW_HAVE_X11)
void forgive_gone_windows() {
    if (installed) return;
    installed = true;
    // SDL puts its own handler over this one and hands every error on to it, and puts it back
    // when it shuts down, so errors read while its connections close come here too.
    next_handler = XSetErrorHandler(on_x_error);
}

void watch_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        watched.store(static_cast<unsigned long>(info.info.x11.window));
}

void expect_hide(SDL_Window* window) {
    // Hidden already (as SDL knows it), SDL does not hide it again and waits for nothing.
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = info.info.x11.display;
    unmapped.xunmap.event = info.info.x11.window;
    unmapped.xunmap.window = info.info.x11.window;
    unmapped.xunmap.send_event = True;
    XPutBackEvent(info.info.x11.display, &unmapped);
}
#else
void forgive_gone_windows() {}
void watch_window(SDL_Window*) {}
void expect_hide(SDL_Window*) {}
#endif

bool window_gone() { return gone.load(); }

}  // namespace host
