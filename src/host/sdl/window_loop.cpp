#include "host/sdl/window_loop.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "host/sdl/x11_errors.hpp"
#include "pc/paths.hpp"

namespace host {
namespace {

// In a window the mouse pointer goes away after this long without moving.
constexpr Uint64 kCursorIdleMs = 2000;
// How long before a present the frame is asked for: the machine hands it over at its next poll,
// so the present shows what the machine drew just before it rather than a refresh earlier.
constexpr std::chrono::milliseconds kFrameLead{4};

// The speeds a recording can be watched at.
constexpr double kWatchSpeeds[] = {0.25, 0.5, 1, 2, 4, 8};
constexpr const char* kWatchSpeedNames[] = {"1/4", "1/2", "1", "2", "4", "8"};
constexpr int kWatchSpeedCount = 6;

// The keys the window keeps for itself: they never reach the game.
bool host_key(SDL_Scancode sc) {
    return sc == SDL_SCANCODE_F12 || sc == SDL_SCANCODE_PRINTSCREEN || sc == SDL_SCANCODE_F11;
}

}  // namespace

WindowLoop::WindowLoop(SDL_Window* window, Presenter& presenter, Bridge& bridge, std::atomic<bool>& done,
                       Uint32 done_event, const WindowConfig& config, Uint32 signal_event)
    : window_(window), presenter_(presenter), bridge_(bridge), done_(done), done_event_(done_event),
      signal_event_(signal_event), pause_on_focus_loss_(config.pause_on_focus_loss), pads_(config.pad),
      watching_(config.watching) {
    shown_.blank();
    if (watching_) show_watch_state();
    for (const auto& [usage, target] : config.keys) keyboard_.bind(usage, target);
    note_windowed();
}

void WindowLoop::run() {
    using clock = Presenter::Clock;
    bool asked = false;  // the next frame is asked of the machine
    while (!done_.load(std::memory_order_acquire)) {
        SDL_Event ev;
        int got = 0;
        if (paused_ || closing_) {
            got = SDL_WaitEventTimeout(&ev, 100);  // away or closing there is nothing to draw
        } else {
            // Asleep until the frame is to be asked for, then until it is due, unless an event
            // comes first: a key goes to the machine the moment it arrives.
            const auto until = asked ? presenter_.due() : presenter_.due() - kFrameLead;
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - clock::now()).count();
            got = wait > 0 ? SDL_WaitEventTimeout(&ev, static_cast<int>(std::min<long long>(wait, 100)))
                           : SDL_PollEvent(&ev);
        }
        while (got != 0) {
            handle(ev);
            got = SDL_PollEvent(&ev);
        }
        bridge_.send_keys(keys_);
        update_pause();
        update_cursor();
        if (window_gone()) close();  // destroyed under us: as good as closed
        if (closing_ || minimised_) continue;
        if (paused_) {
            presenter_.present();  // the dimmed picture, drawn once and kept
            continue;
        }
        const auto now = clock::now();
        if (!asked && now >= presenter_.due() - kFrameLead) {
            bridge_.request_frame();
            asked = true;
        }
        if (now < presenter_.due()) continue;
        if (bridge_.take_frame(shown_)) presenter_.upload(shown_);
        asked = false;
        presenter_.present();
    }
}

void WindowLoop::handle(const SDL_Event& ev) {
    if (ev.type == done_event_) return;
    if (ev.type == signal_event_) {
        close();
        return;
    }
    if (pads_.handle(ev, pad_keys_)) {
        // Away, the game does not hear the pads either.
        if (!closing_ && !paused_) keys_.insert(keys_.end(), pad_keys_.begin(), pad_keys_.end());
        pad_keys_.clear();
        return;
    }
    switch (ev.type) {
    case SDL_QUIT:
        close();
        break;
    case SDL_WINDOWEVENT:
        window_event(ev.window);
        break;
    case SDL_KEYDOWN:
        if (!closing_) key_down(ev.key);
        break;
    case SDL_KEYUP:
        if (!closing_ && !watching_ && !host_key(ev.key.keysym.scancode)) keyboard_.key_up(ev.key.keysym.scancode, keys_);
        break;
    case SDL_MOUSEMOTION:
        last_motion_ = SDL_GetTicks64();
        break;
    case SDL_RENDER_DEVICE_RESET:
        presenter_.reset_textures();
        break;
    case SDL_RENDER_TARGETS_RESET:
        presenter_.invalidate();
        break;
    default:
        break;
    }
}

void WindowLoop::window_event(const SDL_WindowEvent& w) {
    presenter_.invalidate();  // whatever happened to the window, draw it afresh
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: close(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: note_windowed(); break;
    default: break;
    }
}

void WindowLoop::note_windowed() {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) return;
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    // The place of the frame the window manager put around it: a window is made at the place it
    // is given as a frame's (as window managers read a new window's place), so the inner place
    // kept and given again would move the window by the frame's border on every run.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = 0;
    SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    windowed_x_ -= left;
    windowed_y_ -= top;
}

void WindowLoop::update_cursor() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    const bool show = !full && SDL_GetTicks64() - last_motion_ < kCursorIdleMs;
    if (show == cursor_shown_) return;
    cursor_shown_ = show;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void WindowLoop::key_down(const SDL_KeyboardEvent& k) {
    const SDL_Scancode sc = k.keysym.scancode;
    const bool alt_enter = (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (k.keysym.mod & KMOD_ALT) != 0;
    if (alt_enter || sc == SDL_SCANCODE_F11) {
        if (k.repeat == 0) toggle_fullscreen();
        return;
    }
    if (sc == SDL_SCANCODE_F12 || sc == SDL_SCANCODE_PRINTSCREEN) {
        if (k.repeat == 0) screenshot();
        return;
    }
    if (watching_) {
        if (k.repeat == 0) watch_key(sc);
        return;
    }
    keyboard_.key_down(sc, k.keysym.sym, k.keysym.mod, keys_);
}

void WindowLoop::watch_key(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_SPACE: watch_paused_ = !watch_paused_; break;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS: speed_ = std::max(0, speed_ - 1); break;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_EQUALS:  // + without Shift
    case SDL_SCANCODE_KP_PLUS: speed_ = std::min(kWatchSpeedCount - 1, speed_ + 1); break;
    case SDL_SCANCODE_ESCAPE: close(); return;
    default: return;
    }
    bridge_.set_speed(kWatchSpeeds[speed_]);
    show_watch_state();
}

void WindowLoop::show_watch_state() {
    const std::string title = std::string("pipewell: watching a recording, x") + kWatchSpeedNames[speed_] +
                              (watch_paused_ ? ", paused (Space goes on)" : "");
    SDL_SetWindowTitle(window_, title.c_str());
}

void WindowLoop::update_pause() {
    if (closing_) return;
    const bool away = (!focused_ && pause_on_focus_loss_) || minimised_ || watch_paused_;
    if (away == paused_) return;
    paused_ = away;
    presenter_.set_paused(away);
    if (away) {
        keyboard_.release_all(keys_);  // delivered the moment the machine runs again
        pads_.release_all(keys_);
        bridge_.send_keys(keys_);
        bridge_.pause();
    } else {
        bridge_.resume();
    }
}

void WindowLoop::close() {
    if (closing_) return;
    closing_ = true;
    SDL_HideWindow(window_);
    bridge_.quit();
}

void WindowLoop::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowLoop::screenshot() { bridge_.request_shot(); }

}  // namespace host
