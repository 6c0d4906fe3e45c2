// Puts frames on the window: through the DAC and blown up to the picture's rectangle on the CPU in
// one pass, into a streaming texture of the rectangle's size; a present is one plain copy of it,
// black around it, and only when something changed. Where the GL itself draws in software, SDL's
// own software renderer does the copy for far less.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "host/frame.hpp"
#include "host/geometry.hpp"
#include "host/pacer.hpp"
#include "host/scaler.hpp"
#include "host/sdl/gl_choice.hpp"
#include "host/sdl/x11_errors.hpp"

namespace host {

struct SdlDeleter {
    void operator()(SDL_Window* w) const {
        expect_hide(w);  // SDL hides a window before it destroys it
        SDL_DestroyWindow(w);
    }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;

class Presenter {
public:
    using Clock = std::chrono::steady_clock;

    // False with SDL's reason when the window cannot be drawn into. The window was made for the
    // plan (gl_choice.hpp).
    bool open(SDL_Window* window, const RendererPlan& plan, std::string& why);

    // A new frame to show from the next present on.
    void upload(const Frame& frame);
    // Draws the current frame if anything changed and presents it; true when it did. It never
    // sleeps: the window loop waits for due() (a present with vsync waits for the refresh itself).
    bool present();
    // When the next present is due: one refresh after the last, or two on a display of 120 Hz.
    Clock::time_point due() const { return pacer_.due(); }
    // From one present to the next at the display's pace.
    std::chrono::nanoseconds step() const { return pacer_.step(); }
    // The window was resized, uncovered or moved: the next present draws in full.
    void invalidate() { shown_ = false; }
    // The window shows the current frame as it is to be shown: a present would change nothing.
    bool up_to_date() const { return shown_; }
    // The renderer lost its textures (a device reset): make them again.
    void reset_textures();
    // How the picture is scaled from the next present on.
    void set_view(const ViewOptions& view);
    // While paused the shown picture is dimmed and "PAUSED" is written over it (the window's own
    // overlay: the machine's video memory is never touched).
    void set_paused(bool paused);
    // Drawn over the picture whenever it is drawn (the options screen, the letter picker): into
    // the blown-up picture's own pixels, never the machine's frame.
    using Overlay = std::function<void(void* pixels, int w, int h, std::size_t pitch)>;
    void set_overlay(Overlay draw) { overlay_ = std::move(draw); }
    // What the overlay shows changed: the next present draws afresh.
    void overlay_changed() { scaled_ = shown_ = false; }
    // Where the window's point x, y (in points, as mouse events give them) lands on the picture as
    // the overlay sees it, w x h; false off the picture.
    bool picture_point(int x, int y, int& px, int& py, int& w, int& h) const;
    // The renderer in use, as SDL names it ("opengl", "software"...).
    const char* renderer_name() const { return renderer_name_; }

private:
    bool fill_texture(const Placement& p);
    void schedule(bool presented);

    SDL_Window* window_ = nullptr;
    RendererPtr renderer_;
    const char* renderer_name_ = "";
    // The picture already blown up to its rectangle: each present is one plain copy of it.
    TexturePtr texture_;
    int texture_w_ = 0, texture_h_ = 0;
    Uint32 texture_format_ = SDL_PIXELFORMAT_ARGB8888;
    int max_texture_w_ = 4096;
    int max_texture_h_ = 4096;
    Scaler scaler_;
    ViewOptions view_;
    bool paused_ = false;
    Overlay overlay_;
    Frame last_;             // kept for a device reset, and to see whether a frame changed
    bool scaled_ = false;    // the texture holds last_ as it is to be shown now
    bool shown_ = false;     // and the window shows it
    int drawn_w_ = 0, drawn_h_ = 0;

    Pacer pacer_{std::chrono::nanoseconds(0), false};
};

}  // namespace host
