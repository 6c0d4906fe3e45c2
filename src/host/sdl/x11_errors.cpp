#include "host/sdl/x11_errors.hpp"

#include <SDL.h>

#include <cstring>

#if defined(PW_HAVE_X11)
#include <X11/Xlib.h>
#endif

namespace host {

#if defined(PW_HAVE_X11)
namespace {

XErrorHandler next_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
    // Xlib's own default would end the process, banner and all, over a window already gone.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    return next_handler != nullptr ? next_handler(display, error) : 0;
}

}  // namespace

void forgive_gone_windows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0 || next_handler != nullptr) return;
    next_handler = XSetErrorHandler(on_x_error);
}
#else
void forgive_gone_windows() {}
#endif

}  // namespace host
