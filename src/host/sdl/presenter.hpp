// Puts frames on the window: through the DAC into a streaming texture, blown up by a whole factor
// into a target texture, smoothed into the 4:3 rectangle, black around it, one present per refresh.
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>

#include "host/frame.hpp"
#include "host/geometry.hpp"

namespace host {

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;

// How the picture fills the window: sharp (a whole blow-up, then smoothed to the rectangle),
// nearest (hard pixels all the way) or integer (whole multiples only, black around).
enum class ScaleMode { Sharp, Nearest, Integer };

struct ViewOptions {
    ScaleMode scale = ScaleMode::Sharp;
    bool aspect = true;  // 4:3 as the monitor showed it; false: square pixels (320 x 200 as 16:10)
    friend bool operator==(const ViewOptions&, const ViewOptions&) = default;
};

class Presenter {
public:
    // False with SDL's reason when the window cannot be drawn into.
    bool open(SDL_Window* window, std::string& why);

    // A new frame to show from the next present on.
    void upload(const Frame& frame);
    // Draws the current frame and presents it, then waits out the refresh where vsync does not.
    // A picture that has not changed since the last present is not drawn again; only waited for.
    void present();
    // The window was resized, uncovered or moved: the next present draws in full.
    void invalidate() { dirty_ = true; }
    // The renderer lost its textures (a device reset): make them again.
    void reset_textures();
    // How the picture is scaled from the next present on.
    void set_view(const ViewOptions& view);
    // While paused the shown picture is dimmed and "PAUSED" is written over it (the window's own
    // overlay: the machine's video memory is never touched).
    void set_paused(bool paused);

private:
    bool make_textures();
    void convert(const Frame& frame);  // into the streaming texture
    SDL_Texture* scaled_texture(int factor);
    void pace(bool presented);

    SDL_Window* window_ = nullptr;
    RendererPtr renderer_;
    TexturePtr picture_;  // 320 x 200, nearest
    TexturePtr scaled_;   // 320k x 200k render target, linear
    int scaled_factor_ = 0;
    bool targets_ = false;
    int max_texture_w_ = 4096;
    int max_texture_h_ = 4096;
    ViewOptions view_;
    bool paused_ = false;
    Frame last_;          // kept for a device reset, and to see whether a frame changed
    bool dirty_ = true;
    int drawn_w_ = 0, drawn_h_ = 0;

    // Presents that come back much faster than the refresh mean there is no vsync after all.
    bool vsync_ = false;
    std::chrono::nanoseconds period_{16666667};
    std::chrono::steady_clock::time_point deadline_{};
    std::chrono::steady_clock::time_point probe_start_{};
    int probe_frames_ = 0;
    bool probed_ = false;
};

}  // namespace host
