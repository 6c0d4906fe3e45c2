#include "host/sdl/window_loop.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "host/notice.hpp"
#include "host/overlay.hpp"
#include "host/sdl/x11_errors.hpp"
#include "pc/paths.hpp"

namespace host {
namespace {

// In a window the mouse pointer goes away after this long without moving.
constexpr Uint64 kCursorIdleMs = 2000;
// With nothing to show, the window still looks this often whether it was taken away under it.
constexpr int kIdleLookMs = 1000;
// A new frame this soon after keys went to the machine shows what they did: it is presented at
// once, not at the display's next beat (a present with vsync still waits for its refresh).
constexpr std::chrono::milliseconds kKeyAnswer{40};
constexpr int kBeatsForFrames = 2;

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
                       Uint32 done_event, const WindowConfig& config, Uint32 signal_event, Uint32 frame_event)
    : window_(window), presenter_(presenter), bridge_(bridge), done_(done), done_event_(done_event), frame_event_(frame_event),
      signal_event_(signal_event), config_(config), options_(options::values_from(config)),
      pause_on_focus_loss_(config.pause_on_focus_loss), pads_(config.pad),
      watching_(config.watching), keeper_(config.keep) {
    shown_.blank();
    if (watching_) show_watch_state();
    pads_.set_taker([this](const PadSource& s, bool down) {
        using Take = Gamepads::Take;
        const std::string name = pad_source_name(s);
        if (down) return options_.pad_down(name) ? Take::Ours : Take::Game;
        return options_.pad_up(name) ? Take::Late : Take::Game;
    });
    presenter_.set_overlay([this](void* pixels, int w, int h, std::size_t pitch) {
        options_.draw({pixels, w, h, pitch});
        draw_notice(pixels, w, h, pitch, notice_);
    });
    for (const auto& [usage, target] : config.keys) keyboard_.bind(usage, target);
    options_.menu().set_pads(pads_.open_count());
    note_windowed();
}

int WindowLoop::wait_ms() {
    using clock = Presenter::Clock;
    // Away or closing there is nothing to draw; a look now and then at a window gone under us.
    if (closing_) return 100;
    if (paused_ || minimised_) return std::min(kIdleLookMs, notice_wait_ms());
    if (answers_keys()) return 0;
    const auto now = clock::now();
    auto until = now + std::chrono::milliseconds(kIdleLookMs);
    // On the beat (frames coming, or the window to draw afresh): until the next present is due.
    // Off it, the machine's nudge wakes the loop for the next new frame.
    if (on_beat_ || bridge_.frame_waiting() || !presenter_.up_to_date()) until = std::min(until, presenter_.due());
    long long ms = std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
    if (options_.typist().busy()) {  // until the letter picker's next key is to be typed
        const Uint64 now_us = SDL_GetTicks64() * 1000, due = options_.typist().due_us();
        ms = std::min<long long>(ms, due <= now_us ? 0 : static_cast<long long>((due - now_us + 999) / 1000));
    }
    ms = std::min<long long>(ms, notice_wait_ms());
    if (cursor_shown_) {  // until the pointer is to go
        const Uint64 idle = SDL_GetTicks64() - last_motion_;
        ms = std::min<long long>(ms, idle >= kCursorIdleMs ? 0 : static_cast<long long>(kCursorIdleMs - idle));
    }
    return static_cast<int>(ms);
}

int WindowLoop::notice_wait_ms() const {
    const Uint64 now_us = SDL_GetTicks64() * 1000, next = notices().next_change(now_us);
    if (next <= now_us) return 0;
    return static_cast<int>(std::min<Uint64>((next - now_us + 999) / 1000, kIdleLookMs));
}

bool WindowLoop::answers_keys() const {
    return bridge_.frame_waiting() && Presenter::Clock::now() - last_keys_ < kKeyAnswer;
}

void WindowLoop::run() {
    while (!done_.load(std::memory_order_acquire)) {
        // Asleep until an event (a key goes to the machine the moment it arrives), the next
        // present while frames are coming, or the machine's nudge for a new frame after a quiet
        // spell: nothing wakes the window while nothing changes.
        SDL_Event ev;
        const int wait = wait_ms();
        int got = wait > 0 ? SDL_WaitEventTimeout(&ev, wait) : SDL_PollEvent(&ev);
        while (got != 0) {
            handle(ev);
            got = SDL_PollEvent(&ev);
        }
        apply_options();
        // A recording chosen on the options screen: this game ends as a closed window does, and
        // the program watches that one.
        if (const auto w = options_.menu().take_watch()) {
            watch_ = w;
            close();
        }
        // What the letter picker picked, typed in its own time.
        options_.typist().pass(SDL_GetTicks64() * 1000, [this](std::uint8_t b, std::uint8_t ch) { keys_.push_back({b, ch}); });
        if (!keys_.empty()) {
            last_keys_ = Presenter::Clock::now();
            (void)bridge_.arm_nudge();  // what they do is shown the moment it is drawn
        }
        bridge_.send_keys(keys_);
        update_pause();
        if (options_.take_redraw()) presenter_.overlay_changed();
        update_notice();
        update_cursor();
        if (window_gone()) close();  // destroyed under us: as good as closed
        if (closing_ || minimised_) continue;
        if (paused_) {
            presenter_.present();  // the dimmed picture, drawn once and kept
            continue;
        }
        if (Presenter::Clock::now() < presenter_.due() && !answers_keys()) continue;
        if (bridge_.take_frame(shown_)) {
            presenter_.upload(shown_);
            presenter_.present();
            // Frames coming faster than every other beat (a fade, a fast fall) are looked for at
            // each beat; slower ones (colours turning at each tick) are each the machine's nudge.
            const auto now = Presenter::Clock::now();
            on_beat_ = now - last_fresh_ < kBeatsForFrames * presenter_.step();
            last_fresh_ = now;
            if (!on_beat_) on_beat_ = bridge_.arm_nudge();
        } else if (!presenter_.up_to_date()) {
            presenter_.present();
        } else {
            on_beat_ = bridge_.arm_nudge();  // a quiet beat: sleep until the machine has news
        }
    }
}

void WindowLoop::handle(const SDL_Event& ev) {
    if (ev.type == done_event_ || ev.type == frame_event_) return;  // they only wake the loop
    if (ev.type == signal_event_) {
        close();
        return;
    }
    if (pads_.handle(ev, pad_keys_)) {
        options_.menu().set_pads(pads_.open_count());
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
        if (closing_ || watching_ || options_.key_up(ev.key.keysym.scancode)) break;
        if (!host_key(ev.key.keysym.scancode)) keyboard_.key_up(ev.key.keysym.scancode, keys_);
        break;
    case SDL_MOUSEMOTION:
        last_motion_ = SDL_GetTicks64();
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A touch comes as the mouse's left button too.
        last_motion_ = SDL_GetTicks64();
        if (!closing_ && ev.button.button == SDL_BUTTON_LEFT) tap(ev.button.x, ev.button.y);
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

void WindowLoop::update_notice() {
    std::string now = notices().shown(SDL_GetTicks64() * 1000);
    if (now == notice_) return;
    notice_ = std::move(now);
    presenter_.overlay_changed();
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
    if (options_.menu_open() && options_.menu().mode() == options::Menu::Mode::WaitKey) {
        // The key to bind: the window's own keys are only refused (the screen says so), and a
        // held key's repeats are not another press.
        if (k.repeat == 0) options_.key_down(sc);
        return;
    }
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
    if (options_.key_down(sc)) return;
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
    // On the picture too, at once: the state it replaces is no news any more.
    notices().clear();
    say(std::string("Watching x") + kWatchSpeedNames[speed_] + (watch_paused_ ? ", paused" : "") +
        ": Space pauses, Left and Right change the speed, Esc stops");
}

void WindowLoop::update_pause() {
    if (closing_) return;
    const bool away = (!focused_ && pause_on_focus_loss_) || minimised_ || watch_paused_;
    presenter_.set_paused(away);
    // The options screen stops the machine exactly as the window going away does.
    const bool stop = away || options_.menu_open();
    if (stop == paused_) return;
    paused_ = stop;
    if (stop) {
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
    // A window destroyed under us is off the screen already: nothing to hide, nothing to wait for.
    if (!window_gone()) {
        expect_hide(window_);
        SDL_HideWindow(window_);
    }
    bridge_.quit();
}

void WindowLoop::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    keep_fullscreen();
}

void WindowLoop::keep_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (full == config_.fullscreen) return;
    config_.fullscreen = full;
    options::Values v = options_.menu().values();
    v.fullscreen = full;
    options_.menu().set_values(v);
    presenter_.overlay_changed();
    keeper_.keep(config_);
}

void WindowLoop::tap(int x, int y) {
    if (!options_.menu_open() && !options_.picker_open()) return;
    int px = 0, py = 0, w = 0, h = 0;
    if (presenter_.picture_point(x, y, px, py, w, h))
        options_.tap(px, py, w, h);
    else if (options_.menu_open())
        options_.tap(-1, -1, 1, 1);  // off the picture: as outside the screen
}

void WindowLoop::apply_options() {
    if (!options_.menu().take_changes()) return;
    WindowConfig next = config_;
    options::apply(options_.menu().values(), next);
    if (next.fullscreen != config_.fullscreen)
        SDL_SetWindowFullscreen(window_, next.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    presenter_.set_view(next.view);
    pause_on_focus_loss_ = next.pause_on_focus_loss;
    if (next.tap_assist != config_.tap_assist) bridge_.set_tap_assist(next.tap_assist);
    if (next.keys != config_.keys) {
        keyboard_.unbind_all();
        for (const auto& [usage, target] : next.keys) keyboard_.bind(usage, target);
    }
    if (!(next.pad == config_.pad)) pads_.set_config(next.pad, keys_);
    config_ = std::move(next);
    keeper_.keep(config_);
}

void WindowLoop::screenshot() { bridge_.request_shot(); }

}  // namespace host
