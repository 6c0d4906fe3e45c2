#include "host/sdl/window_host.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/frame.hpp"
#include "host/keymap.hpp"
#include "host/png_writer.hpp"
#include "host/screenshot.hpp"
#include "host/sdl/gamepad.hpp"
#include "host/sdl/icon.hpp"
#include "host/sdl/keyboard.hpp"
#include "host/sdl/presenter.hpp"
#include "host/sdl/signals.hpp"
#include "host/sdl/x11_errors.hpp"
#include "host/tap_assist.hpp"
#include "host/window_size.hpp"
#include "pc/paths.hpp"
#include "pc/pc.hpp"

namespace host {
namespace {

// In a window the mouse pointer goes away after this long without moving.
constexpr Uint64 kCursorIdleMs = 2000;
// How long before a present the frame is asked for: the machine hands it over at its next poll,
// so the present shows what the machine drew just before it rather than a refresh earlier.
constexpr std::chrono::milliseconds kFrameLead{4};

// Where the window thread and the machine's thread meet. The machine comes here at every idle
// poll; the window leaves keys, pauses, a quit and frame requests for it.
class Bridge final : public pc::Host {
public:
    explicit Bridge(pc::RealClock& clock) : clock_(clock) {}
    // Before the machine starts: sideways taps go through the tap assist.
    void set_tap_assist(bool on) { assist_ = TapAssist(on); }

    // ---- the window's side
    void send_keys(std::vector<KeyByte>& keys) {
        if (keys.empty()) return;
        std::lock_guard lk(mu_);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        keys.clear();
        attention_.store(true, std::memory_order_release);
        clock_.wake();
    }
    void pause() {
        std::lock_guard lk(mu_);
        if (paused_ || quit_) return;
        paused_ = true;
        clock_.pause();
        attention_.store(true, std::memory_order_release);
    }
    void resume() {
        {
            std::lock_guard lk(mu_);
            if (!paused_) return;
            paused_ = false;
            clock_.resume();
        }
        cv_.notify_all();
    }
    void quit() {
        {
            std::lock_guard lk(mu_);
            quit_ = true;
            if (paused_) {  // the way out must not wait for the focus to come back
                paused_ = false;
                clock_.resume();
            }
            attention_.store(true, std::memory_order_release);
        }
        cv_.notify_all();
        clock_.wake();
    }
    void request_frame() { want_frame_.store(true, std::memory_order_release); }
    bool take_frame(Frame& out) {
        std::lock_guard lk(mu_);
        if (!frame_new_) return false;
        out = frame_;
        frame_new_ = false;
        return true;
    }

    // ---- the machine's side
    // The machine is about to sleep in a wait, and nothing it shows changes until it wakes: leave
    // the newest picture for the window now, so that no request has to wake it for one.
    void before_nap(pc::Machine& m) override {
        const pc::FrameView v = m.frame();
        if (frame_.shows(v)) return;
        std::lock_guard lk(mu_);
        frame_.take(v);
        frame_new_ = true;
    }
    void on_idle_poll(pc::Machine& m) override {
        if (attention_.load(std::memory_order_acquire)) {
            bool quit_now = false;
            {
                std::unique_lock lk(mu_);
                // While the window is away the machine stands still right here, its clock stopped.
                cv_.wait(lk, [this] { return !paused_ || quit_; });
                taken_.swap(keys_);
                if (quit_ && !quit_sent_) quit_sent_ = quit_now = true;
                attention_.store(false, std::memory_order_relaxed);
            }
            for (const KeyByte& k : taken_) {
                if (assist_.on())
                    assist_.push(k.byte, k.ch);
                else
                    m.push_key_byte(k.byte, k.ch);
            }
            taken_.clear();
            if (quit_now) m.request_quit();
        }
        if (assist_.holding()) assist_.pass(m.now_us(), [&m](std::uint8_t b, std::uint8_t ch) { m.push_key_byte(b, ch); });
        if (want_frame_.exchange(false, std::memory_order_acq_rel)) {
            std::lock_guard lk(mu_);
            frame_.take(m.frame());
            frame_new_ = true;
        }
    }

private:
    pc::RealClock& clock_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::atomic<bool> attention_{false};  // keys, a pause or a quit are waiting for the machine
    std::atomic<bool> want_frame_{false};
    std::vector<KeyByte> keys_;
    std::vector<KeyByte> taken_;  // the machine thread's own
    bool paused_ = false;
    bool quit_ = false;
    bool quit_sent_ = false;
    TapAssist assist_;  // the machine thread's own
    Frame frame_;
    bool frame_new_ = false;
};

struct Outcome {
    int status = 0;
    std::string text;
    std::exception_ptr error;
};

std::int64_t wall_seconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool display_configured() {
#ifdef __linux__
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    // A chosen video driver (offscreen, kmsdrm...) needs neither; SDL_Init decides for it.
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// Which video drivers SDL may try: the one the player names in SDL_VIDEODRIVER, else only the
// window systems the environment names. Never a driver that shows nothing (offscreen, dummy):
// without a reachable display the game would play on, unseen, until killed.
std::string video_drivers() {
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    if (set("SDL_VIDEODRIVER")) return std::getenv("SDL_VIDEODRIVER");
    std::string list;
    if (set("DISPLAY")) list = "x11";
    if (set("WAYLAND_DISPLAY")) list += list.empty() ? "wayland" : ",wayland";
    return list;
}

// SDL reports through its own log; the terminal belongs to the program's text screen.
void quiet_sdl() {
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
}

struct SdlSession {
    ~SdlSession() { SDL_Quit(); }
};

class WindowLoop {
public:
    WindowLoop(SDL_Window* window, Presenter& presenter, Bridge& bridge, std::atomic<bool>& done, Uint32 done_event,
               const WindowConfig& config, Uint32 signal_event)
        : window_(window), presenter_(presenter), bridge_(bridge), done_(done), done_event_(done_event),
          signal_event_(signal_event), pause_on_focus_loss_(config.pause_on_focus_loss), pads_(config.pad) {
        shown_.blank();
        for (const auto& [usage, target] : config.keys) keyboard_.bind(usage, target);
        note_windowed();
    }

    // The window's own size and place when last it was not fullscreen.
    Size windowed_size() const { return windowed_; }
    int windowed_x() const { return windowed_x_; }
    int windowed_y() const { return windowed_y_; }

    void run() {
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

private:
    void handle(const SDL_Event& ev) {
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
            if (!closing_ && !host_key(ev.key.keysym.scancode)) keyboard_.key_up(ev.key.keysym.scancode, keys_);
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

    void window_event(const SDL_WindowEvent& w) {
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

    // The keys the window keeps for itself: they never reach the game.
    static bool host_key(SDL_Scancode sc) {
        return sc == SDL_SCANCODE_F12 || sc == SDL_SCANCODE_PRINTSCREEN || sc == SDL_SCANCODE_F11;
    }

    void note_windowed() {
        const Uint32 flags = SDL_GetWindowFlags(window_);
        if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) return;
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    }

    void update_cursor() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        const bool show = !full && SDL_GetTicks64() - last_motion_ < kCursorIdleMs;
        if (show == cursor_shown_) return;
        cursor_shown_ = show;
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }

    void key_down(const SDL_KeyboardEvent& k) {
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
        keyboard_.key_down(sc, k.keysym.sym, k.keysym.mod, keys_);
    }

    void update_pause() {
        if (closing_) return;
        const bool away = (!focused_ && pause_on_focus_loss_) || minimised_;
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

    void close() {
        if (closing_) return;
        closing_ = true;
        SDL_HideWindow(window_);
        bridge_.quit();
    }

    void toggle_fullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void screenshot() {
        const auto path = next_screenshot_path(pc::save_folder().value_or("."));
        if (!path) {
            std::fprintf(stderr, "pipewell: no free screenshot name left (pipewell-0001.png to pipewell-%04d.png)\n",
                         kMaxScreenshots);
            return;
        }
        std::string why;
        if (write_frame_png(path->string(), shown_, &why))
            std::fprintf(stderr, "pipewell: screenshot %s\n", path->filename().string().c_str());
        else
            std::fprintf(stderr, "pipewell: cannot write %s: %s\n", path->string().c_str(), why.c_str());
    }

    SDL_Window* window_;
    Presenter& presenter_;
    Bridge& bridge_;
    std::atomic<bool>& done_;
    Uint32 done_event_;
    Uint32 signal_event_;
    bool pause_on_focus_loss_;
    Keyboard keyboard_;
    Gamepads pads_;
    std::vector<KeyByte> keys_;
    std::vector<KeyByte> pad_keys_;
    Size windowed_;
    int windowed_x_ = 0, windowed_y_ = 0;
    Uint64 last_motion_ = 0;
    bool cursor_shown_ = true;
    Frame shown_;
    bool focused_ = true;  // until the window system says otherwise, so a bare X server can play
    bool minimised_ = false;
    bool paused_ = false;
    bool closing_ = false;
};


// The screens' areas, to tell whether a remembered place is still on one of them.
std::vector<Rect> screens() {
    std::vector<Rect> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

// Opens the window hidden at its size and place: on a high-DPI screen the first size is chosen
// again once the window tells how many pixels it has per point. It is shown once its renderer is
// settled, since making a renderer may make the window anew, and a window made anew while the
// window manager holds it can leave X events for a window that is gone.
WindowPtr open_window(const WindowConfig& config) {
    Size size = sane_window_size(config.size);
    SDL_Rect usable{0, 0, 0, 0};
    if (size.w == 0 && SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 960, 720};
    if (size.w == 0) size = first_window_size(usable.w, usable.h);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (config.has_position && on_some_screen(config.x, config.y, size, screens())) {
        x = config.x;
        y = config.y;
    }
    // Made ready for GL from the start, so that making the renderer need not make the window
    // anew (SDL would destroy this one and leave the window system a stale id); without GL, plain.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    WindowPtr window(SDL_CreateWindow("pipewell", x, y, size.w, size.h, flags | SDL_WINDOW_OPENGL));
    if (!window) window.reset(SDL_CreateWindow("pipewell", x, y, size.w, size.h, flags));
    if (!window) return window;
    if (sane_window_size(config.size).w == 0) {
        Size drawable;
        SDL_GetWindowSizeInPixels(window.get(), &drawable.w, &drawable.h);
        const double ppp = pixels_per_point(size, drawable);
        const Size better = first_window_size(usable.w, usable.h, ppp);
        if (!(better == size)) SDL_SetWindowSize(window.get(), better.w, better.h);
        if (!config.has_position) SDL_SetWindowPosition(window.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_SetWindowMinimumSize(window.get(), kMinWindowW, kMinWindowH);
    return window;
}

}  // namespace

int run_window(int (*program)(), const WindowConfig& config, WindowEnd* end) {
    quiet_sdl();
    if (!display_configured()) {
        std::fprintf(stderr, "%s\n", kNoDisplayMessage);
        return 1;
    }
    SignalWatch signals;  // before SDL and the machine start their threads
    Outcome outcome;
    {
        forgive_gone_windows();
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, video_drivers().c_str());
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            SDL_Quit();
            std::fprintf(stderr, "%s\n", kNoDisplayMessage);
            return 1;
        }
        SdlSession session;
        // A machine without pads, or without the means to find them, plays on with the keys.
        (void)SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        WindowPtr window = open_window(config);
        if (!window) {
            std::fprintf(stderr, "pipewell: cannot open a window: %s\n", SDL_GetError());
            return 1;
        }
        set_window_icon(window.get());
        Presenter presenter;
        std::string why;
        if (!presenter.open(window.get(), why)) {
            std::fprintf(stderr, "pipewell: cannot draw in the window: %s\n", why.c_str());
            return 1;
        }
        presenter.set_view(config.view);
        SDL_ShowWindow(window.get());
        watch_window(window.get());
        Uint32 done_event = SDL_RegisterEvents(2);
        if (done_event == static_cast<Uint32>(-1)) done_event = SDL_USEREVENT;
        const Uint32 signal_event = done_event + 1;
        signals.start(signal_event);

        pc::RealClock clock;
        Bridge bridge(clock);
        bridge.set_tap_assist(config.tap_assist);
        std::atomic<bool> done{false};
        std::thread game([&] {
            pc::BootOptions opt;
            opt.start_time = wall_seconds();  // so each run deals its own pieces
            pc::boot(&bridge, clock, opt);
            try {
                outcome.status = program();
            } catch (const pc::ExitProgram& e) {
                outcome.status = e.status;
            } catch (...) {
                outcome.error = std::current_exception();
            }
            outcome.text = pc::text_screen();
            done.store(true, std::memory_order_release);
            SDL_Event ev{};
            ev.type = done_event;
            SDL_PushEvent(&ev);
        });
        WindowLoop loop(window.get(), presenter, bridge, done, done_event, config, signal_event);
        if (end != nullptr) {
            end->opened = true;
            end->size_at_start = loop.windowed_size();
            end->x_at_start = loop.windowed_x();
            end->y_at_start = loop.windowed_y();
        }
        // Fullscreen once the window's own size and place are known, to come back to.
        if (config.fullscreen) SDL_SetWindowFullscreen(window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (end != nullptr) end->fullscreen_at_start = config.fullscreen;
        loop.run();
        game.join();
        if (end != nullptr) {
            end->fullscreen_at_end = (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN) != 0;
            end->size_at_end = loop.windowed_size();
            end->x_at_end = loop.windowed_x();
            end->y_at_end = loop.windowed_y();
        }
    }  // the window closes before the text screen is printed
    if (outcome.error) std::rethrow_exception(outcome.error);
    const std::string out = pc::cp437_to_utf8(outcome.text);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return outcome.status;
}

}  // namespace host
