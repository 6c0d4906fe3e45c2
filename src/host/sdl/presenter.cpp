#include "host/sdl/presenter.hpp"

#include <algorithm>
#include <thread>

namespace host {
namespace {

constexpr int kProbeFrames = 30;

}  // namespace

bool Presenter::open(SDL_Window* window, std::string& why) {
    window_ = window;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (r == nullptr) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (r == nullptr) r = SDL_CreateRenderer(window, -1, 0);
    if (r == nullptr) {
        why = SDL_GetError();
        return false;
    }
    renderer_.reset(r);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) == 0) vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    targets_ = SDL_RenderTargetSupported(r) == SDL_TRUE;
    max_texture_w_ = info.max_texture_width > 0 ? info.max_texture_width : 4096;
    max_texture_h_ = info.max_texture_height > 0 ? info.max_texture_height : 4096;

    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        period_ = std::chrono::nanoseconds(1000000000LL / mode.refresh_rate);

    if (!make_textures()) {
        why = SDL_GetError();
        return false;
    }
    last_.blank();
    convert(last_);
    return true;
}

bool Presenter::make_textures() {
    scaled_.reset();
    scaled_factor_ = 0;
    picture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     pc::kScreenW, pc::kScreenH));
    if (!picture_) return false;
    SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
    return true;
}

void Presenter::reset_textures() {
    if (make_textures()) convert(last_);
}

void Presenter::set_view(const ViewOptions& view) {
    if (view == view_) return;
    view_ = view;
    dirty_ = true;
}

void Presenter::set_paused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    dirty_ = true;
}

void Presenter::upload(const Frame& frame) {
    if (frame.graphics == last_.graphics && frame.pixels == last_.pixels && frame.dac == last_.dac) return;
    last_ = frame;
    convert(last_);
}

void Presenter::convert(const Frame& frame) {
    dirty_ = true;
    if (!picture_) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_.get(), nullptr, &pixels, &pitch) != 0) return;
    convert_frame(frame.pixels.data(), make_colour_table(frame.dac.data()), pixels, static_cast<std::size_t>(pitch));
    SDL_UnlockTexture(picture_.get());
}

SDL_Texture* Presenter::scaled_texture(int factor) {
    if (!targets_) return nullptr;
    // A picture larger than the renderer can hold is blown up less; the smoothing does the rest.
    factor = std::max(1, std::min({factor, max_texture_w_ / pc::kScreenW, max_texture_h_ / pc::kScreenH}));
    if (scaled_ && scaled_factor_ == factor) return scaled_.get();
    scaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    pc::kScreenW * factor, pc::kScreenH * factor));
    scaled_factor_ = scaled_ ? factor : 0;
    if (scaled_) SDL_SetTextureScaleMode(scaled_.get(), SDL_ScaleModeLinear);
    return scaled_.get();
}

void Presenter::present() {
    SDL_Renderer* r = renderer_.get();
    int dw = 0, dh = 0;
    if (SDL_GetRendererOutputSize(r, &dw, &dh) != 0) return;
    if (dw != drawn_w_ || dh != drawn_h_) dirty_ = true;
    if (!dirty_) {
        pace(false);
        return;
    }
    dirty_ = false;
    drawn_w_ = dw;
    drawn_h_ = dh;
    const Placement p = place_picture(dw, dh);
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (p.dest.w > 0 && picture_) {
        const SDL_Rect dst{p.dest.x, p.dest.y, p.dest.w, p.dest.h};
        SDL_Texture* scaled = scaled_texture(p.factor);
        if (scaled != nullptr && SDL_SetRenderTarget(r, scaled) == 0) {
            SDL_RenderCopy(r, picture_.get(), nullptr, nullptr);
            SDL_SetRenderTarget(r, nullptr);
            SDL_RenderCopy(r, scaled, nullptr, &dst);
        } else {
            SDL_SetRenderTarget(r, nullptr);
            SDL_RenderCopy(r, picture_.get(), nullptr, &dst);  // no render targets: plain nearest
        }
    }
    SDL_RenderPresent(r);
    pace(true);
}

void Presenter::pace(bool presented) {
    using clock = std::chrono::steady_clock;
    const auto now = clock::now();
    if (vsync_ && presented) {
        // Presents that come back much faster than the refresh: the driver said vsync but does not
        // wait for it. Only presents that follow one another count.
        if (!probed_) {
            if (probe_frames_ == 0) probe_start_ = now;
            if (++probe_frames_ > kProbeFrames) {
                probed_ = true;
                vsync_ = now - probe_start_ >= period_ * kProbeFrames / 2;
            }
        }
        if (vsync_) {
            deadline_ = now;
            return;
        }
    }
    if (!presented) probe_frames_ = 0;
    if (deadline_ == clock::time_point{} || now - deadline_ > period_) deadline_ = now;  // fell behind
    deadline_ += period_;
    std::this_thread::sleep_until(deadline_);
}

}  // namespace host
