/*
 * Frames, view settings and the pause state are kept here and drawn only when present() is called.
 * Two flags carry the work between them: scaled_ says the texture matches the kept frame and
 * settings, shown_ says the window matches the texture. A change to the picture clears both, while
 * a merely uncovered window clears shown_ alone, so the texture is copied again without being
 * scaled again. open() must succeed before anything is presented, since it supplies the renderer,
 * the texture format and limits, and the pacer.
 */
#include "host/sdl/presenter.hpp"

#include <algorithm>
#include <cstring>

#include "host/overlay.hpp"
#include "host/sdl/gl_choice.hpp"

namespace host {

bool Presenter::open(SDL_Window* window, const RendererPlan& plan, std::string& why) {
    window_ = window;
    SDL_Renderer* r = make_renderer(window, plan);
    if (r == nullptr) {
        why = SDL_GetError();
        return false;
    }
    renderer_.reset(r);
    SDL_RendererInfo info{};
    bool vsync = false;
    if (SDL_GetRendererInfo(r, &info) == 0) {
        vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        renderer_name_ = info.name != nullptr ? info.name : "";
    }
    // The scaler writes 0xFFRRGGBB words: read as a format without alpha they are the same
    // pixels, and a software renderer copies them onto a window surface of that format as they
    // are instead of converting every pixel.
    texture_format_ = SDL_PIXELFORMAT_ARGB8888;
    // The name is an empty string when SDL gave no renderer info, so the comparison always has a
    // string to read.
    SDL_Surface* surface = std::strcmp(renderer_name_, "software") == 0 ? SDL_GetWindowSurface(window) : nullptr;
    if (surface != nullptr && surface->format->format == SDL_PIXELFORMAT_RGB888) texture_format_ = SDL_PIXELFORMAT_RGB888;
    // SDL reports 0 when it knows no limit; 4096 then stands in, as the sizes are used to clamp
    // the texture.
    max_texture_w_ = info.max_texture_width > 0 ? info.max_texture_width : 4096;
    max_texture_h_ = info.max_texture_height > 0 ? info.max_texture_height : 4096;

    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    std::chrono::nanoseconds refresh{0};
    // SDL gives a rate of 0 for an unspecified one, which would divide by zero; refresh then stays
    // 0. At 60 Hz it becomes 16666666 ns.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        refresh = std::chrono::nanoseconds(1000000000LL / mode.refresh_rate);
    pacer_ = Pacer(refresh, vsync);
    last_.blank();
    return true;
}

// The kept frame survives, so the next present can fill a new texture without another upload.
void Presenter::reset_textures() {
    texture_.reset();
    texture_w_ = texture_h_ = 0;
    scaled_ = shown_ = false;
}

void Presenter::set_view(const ViewOptions& view) {
    if (view == view_) return;
    view_ = view;
    drawn_w_ = drawn_h_ = 0;  // placed afresh
    scaled_ = shown_ = false;
}

// The dimming is drawn into the texture's own pixels, so going in or out of pause needs the
// picture scaled again.
void Presenter::set_paused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    scaled_ = shown_ = false;
}

void Presenter::upload(const Frame& frame) {
    if (frame.graphics == last_.graphics && frame.pixels == last_.pixels && frame.dac == last_.dac) return;
    last_ = frame;
    scaled_ = shown_ = false;
}

bool Presenter::fill_texture(const Placement& p) {
    // A rectangle larger than the renderer can hold is scaled to what it holds and stretched.
    const int w = std::min(p.dest.w, max_texture_w_), h = std::min(p.dest.h, max_texture_h_);
    // After a failed creation the stored size is 0 and the pointer empty, so the next call tries
    // again.
    if (!texture_ || w != texture_w_ || h != texture_h_) {
        texture_.reset(SDL_CreateTexture(renderer_.get(), texture_format_, SDL_TEXTUREACCESS_STREAMING, w, h));
        texture_w_ = texture_ ? w : 0;
        texture_h_ = texture_ ? h : 0;
        if (!texture_) return false;
        SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);  // a copy, not a blend of every pixel
    }
    scaler_.configure(w, h, p.factor, p.factor_y, view_.scale == ScaleMode::Sharp);
    void* pixels = nullptr;
    int pitch = 0;
    // A locked streaming texture need not hold its old pixels, so the picture is written first,
    // then the pause dimming, then the overlay on top of both.
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) return false;
    scaler_.scale(last_.pixels.data(), make_colour_table(last_.dac.data()), pixels, static_cast<std::size_t>(pitch));
    if (paused_) draw_paused(pixels, w, h, static_cast<std::size_t>(pitch));
    if (overlay_) overlay_(pixels, w, h, static_cast<std::size_t>(pitch));
    SDL_UnlockTexture(texture_.get());
    return true;
}

// With 800 points over 1600 pixels and a picture 1200 wide starting at 200, x = 400 becomes pixel
// 800, then 600 within the picture; a texture limited to 1024 gives 600 * 1024 / 1200 = 512.
bool Presenter::picture_point(int x, int y, int& px, int& py, int& w, int& h) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww <= 0 || wh <= 0 || SDL_GetRendererOutputSize(renderer_.get(), &dw, &dh) != 0) return false;
    const Placement p = place_picture(dw, dh, view_);
    if (p.dest.w <= 0 || p.dest.h <= 0) return false;
    // Points to pixels (a high-DPI screen has more of them), then into the texture, which may
    // be smaller than the rectangle it is stretched over.
    const long long xp = static_cast<long long>(x) * dw / ww - p.dest.x, yp = static_cast<long long>(y) * dh / wh - p.dest.y;
    if (xp < 0 || yp < 0 || xp >= p.dest.w || yp >= p.dest.h) return false;
    w = std::min(p.dest.w, max_texture_w_);
    h = std::min(p.dest.h, max_texture_h_);
    px = static_cast<int>(xp * w / p.dest.w);
    py = static_cast<int>(yp * h / p.dest.h);
    return true;
}

bool Presenter::present() {
    SDL_Renderer* r = renderer_.get();
    int dw = 0, dh = 0;
    if (SDL_GetRendererOutputSize(r, &dw, &dh) != 0) return false;
    if (dw != drawn_w_ || dh != drawn_h_) scaled_ = shown_ = false;
    if (shown_) {
        schedule(false);
        return false;
    }
    const Placement p = place_picture(dw, dh, view_);
    if (!scaled_ && p.dest.w > 0) scaled_ = fill_texture(p);
    drawn_w_ = dw;
    drawn_h_ = dh;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    if (scaled_) {
        // Black only around the picture: the picture covers the rest.
        const Rect& d = p.dest;
        // A 1440x1080 picture at 240, 0 on a 1920x1080 output leaves bars of 240 at the left and
        // from 1680 on; the top and bottom ones have no height and are skipped.
        const SDL_Rect bars[] = {{0, 0, dw, d.y}, {0, d.y + d.h, dw, dh - d.y - d.h}, {0, d.y, d.x, d.h},
                                 {d.x + d.w, d.y, dw - d.x - d.w, d.h}};
        for (const SDL_Rect& b : bars)
            if (b.w > 0 && b.h > 0) SDL_RenderFillRect(r, &b);
        const SDL_Rect dst{d.x, d.y, d.w, d.h};
        SDL_RenderCopy(r, texture_.get(), nullptr, &dst);
    } else {
        SDL_RenderClear(r);
    }
    // The back buffer's contents are not to be relied on after this, which is why bars and picture
    // are both drawn each time.
    SDL_RenderPresent(r);
    shown_ = true;
    schedule(true);
    return true;
}

// The clock is read after the present returns, so time spent waiting for vsync is already counted.
void Presenter::schedule(bool presented) {
    if (presented)
        pacer_.presented(Clock::now());
    else
        pacer_.skipped(Clock::now());
}

}  // namespace host
