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
#include "host/sdl/keyboard.hpp"
#include "host/sdl/presenter.hpp"
#include "pc/pc.hpp"

namespace host {
namespace {

constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 720;
// How long before a present the frame is asked for: the machine hands it over at its next poll,
// so the present shows what the machine drew just before it rather than a refresh earlier.
constexpr std::chrono::milliseconds kFrameLead{4};

// Where the window thread and the machine's thread meet. The machine comes here at every idle
// poll; the window leaves keys, pauses, a quit and frame requests for it.
class Bridge final : public pc::Host {
public:
    explicit Bridge(pc::RealClock& clock) : clock_(clock) {}

    // ---- the window's side
    void send_keys(std::vector<KeyByte>& keys) {
        if (keys.empty()) return;
        std::lock_guard lk(mu_);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        keys.clear();
        attention_.store(true, std::memory_order_release);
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
            for (const KeyByte& k : taken_) m.push_key_byte(k.byte, k.ch);
            taken_.clear();
            if (quit_now) m.request_quit();
        }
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

// SDL reports through its own log; the terminal belongs to the program's text screen.
void quiet_sdl() {
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
}

struct SdlSession {
    ~SdlSession() { SDL_Quit(); }
};

class WindowLoop {
public:
    WindowLoop(SDL_Window* window, Presenter& presenter, Bridge& bridge, std::atomic<bool>& done, Uint32 done_event)
        : window_(window), presenter_(presenter), bridge_(bridge), done_(done), done_event_(done_event) {
        shown_.blank();
    }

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
            if (paused_ || closing_) continue;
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
            if (!closing_ && ev.key.keysym.scancode != SDL_SCANCODE_F12 && ev.key.keysym.scancode != SDL_SCANCODE_PRINTSCREEN)
                keyboard_.key_up(ev.key.keysym.scancode, keys_);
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
        default: break;
        }
    }

    void key_down(const SDL_KeyboardEvent& k) {
        const SDL_Scancode sc = k.keysym.scancode;
        if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (k.keysym.mod & KMOD_ALT) != 0) {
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
        const bool away = !focused_ || minimised_;
        if (away == paused_) return;
        paused_ = away;
        if (away) {
            keyboard_.release_all(keys_);  // delivered the moment the machine runs again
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
        const auto path = next_screenshot_path(".");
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
    Keyboard keyboard_;
    std::vector<KeyByte> keys_;
    Frame shown_;
    bool focused_ = true;  // until the window system says otherwise, so a bare X server can play
    bool minimised_ = false;
    bool paused_ = false;
    bool closing_ = false;
};

}  // namespace

int run_window(int (*program)()) {
    quiet_sdl();
    if (!display_configured()) {
        std::fprintf(stderr, "%s\n", kNoDisplayMessage);
        return 1;
    }
    Outcome outcome;
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            SDL_Quit();
            std::fprintf(stderr, "%s\n", kNoDisplayMessage);
            return 1;
        }
        SdlSession session;
        WindowPtr window(SDL_CreateWindow("pipewell", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                          kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
        if (!window) {
            std::fprintf(stderr, "pipewell: cannot open a window: %s\n", SDL_GetError());
            return 1;
        }
        SDL_SetWindowMinimumSize(window.get(), pc::kScreenW, pc::kScreenH * 6 / 5);
        Presenter presenter;
        std::string why;
        if (!presenter.open(window.get(), why)) {
            std::fprintf(stderr, "pipewell: cannot draw in the window: %s\n", why.c_str());
            return 1;
        }
        Uint32 done_event = SDL_RegisterEvents(1);
        if (done_event == static_cast<Uint32>(-1)) done_event = SDL_USEREVENT;

        pc::RealClock clock;
        Bridge bridge(clock);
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
        WindowLoop(window.get(), presenter, bridge, done, done_event).run();
        game.join();
    }  // the window closes before the text screen is printed
    if (outcome.error) std::rethrow_exception(outcome.error);
    const std::string out = pc::cp437_to_utf8(outcome.text);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return outcome.status;
}

}  // namespace host
