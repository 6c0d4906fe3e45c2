#include "host/sdl/window_host.hpp"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host/bridge.hpp"
#include "host/notice.hpp"
#include "host/png_writer.hpp"
#include "host/screenshot.hpp"
#include "host/run_program.hpp"
#include "host/text_out.hpp"
#include "host/sdl/gl_cache.hpp"
#include "host/sdl/gl_choice.hpp"
#include "host/sdl/icon.hpp"
#include "host/sdl/presenter.hpp"
#include "host/sdl/signals.hpp"
#include "host/sdl/window_loop.hpp"
#include "host/sdl/x11_errors.hpp"
#include "host/window_size.hpp"
#include "pc/paths.hpp"
#include "pc/pc.hpp"
#include "os/process.hpp"

namespace host {
namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

bool display_configured() {
#ifdef __linux__
    // A chosen video driver (offscreen, kmsdrm...) needs neither; SDL_Init decides for it.
    return env_set("SDL_VIDEODRIVER") || env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// Which video drivers SDL may try: the one the player names in SDL_VIDEODRIVER, else only the
// window systems the environment names. Never a driver that shows nothing (offscreen, dummy):
// without a reachable display the game would play on, unseen, until killed.
std::string video_drivers() {
    if (env_set("SDL_VIDEODRIVER")) return std::getenv("SDL_VIDEODRIVER");
    std::string list;
#ifdef __linux__
    if (env_set("DISPLAY")) list = "x11";
    if (env_set("WAYLAND_DISPLAY")) list += list.empty() ? "wayland" : ",wayland";
#endif
    // Elsewhere none: the system's own window driver (a DISPLAY seen under wine is none of SDL's there).
    return list;
}

// SDL reports through its own log; the terminal belongs to the program's text screen.
void quiet_sdl() {
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
}

// SDL's video and, where it can, its game controllers, and the renderer's plan decided first:
// the probe runs in a child process, so it goes before SDL starts any thread of its own here.
// False when there is no display.
bool start_sdl(RendererPlan& plan) {
    forgive_gone_windows();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, video_drivers().c_str());
    // The answer kept from a run before, while what decided it is all as it was; else the probe.
    plan = plan_renderer(SDL_GetHint(SDL_HINT_RENDER_DRIVER), [] {
        return probe_gl_cached([](std::vector<std::string>& files) { return probe_gl(&files); });
    });
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Quit();
        return false;
    }
    // A machine without pads, or without the means to find them, plays on with the keys.
    (void)SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    return true;
}

struct SdlSession {
    ~SdlSession() { SDL_Quit(); }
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
// again once the window tells how many pixels it has per point. It is made once, with the flags
// its renderer needs (a window made anew while the window manager holds it can leave X events for
// a window that is gone), and shown once its renderer is settled.
WindowPtr open_window(const WindowConfig& config, const RendererPlan& plan) {
    SDL_Rect usable{0, 0, 0, 0};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    // An asked-for size within the desktop; none asked: the first size, from the desktop.
    Size size = fit_to_desktop(sane_window_size(config.size), known ? usable.w : 0, known ? usable.h : 0);
    if (!known) usable = SDL_Rect{0, 0, 960, 720};
    if (size.w == 0) size = first_window_size(usable.w, usable.h);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (config.has_position && on_some_screen(config.x, config.y, size, screens())) {
        x = config.x;
        y = config.y;
    }
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN | prepare_window_flags(plan);
    WindowPtr window(SDL_CreateWindow("pipewell", x, y, size.w, size.h, flags));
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

// The window opened, its renderer ready and then shown; false, having said why, when it cannot be.
bool open_ready_window(const WindowConfig& config, const RendererPlan& plan, WindowPtr& window, Presenter& presenter) {
    window = open_window(config, plan);
    if (!window) {
        std::fprintf(stderr, "pipewell: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    set_window_icon(window.get());
    std::string why;
    if (!presenter.open(window.get(), plan, why)) {
        std::fprintf(stderr, "pipewell: cannot draw in the window: %s\n", why.c_str());
        return false;
    }
    presenter.set_view(config.view);
    SDL_ShowWindow(window.get());
    watch_window(window.get());
    return true;
}

std::int64_t wall_seconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

struct Outcome {
    RunResult result;
    std::exception_ptr error;
};

// A picture of the machine's screen, saved on the machine's thread: one the player asked for
// (F12) under the next free screenshot name in the player's folder, kept in the recording as a
// shot line; one a watched recording names, under that name in the watched game's folder, by the
// replay's rules (no link followed, nothing but a plain file written).
void save_shot(const Frame& picture, std::uint64_t us, const std::string& file, Recorder* recorder,
               const std::optional<std::string>& shots_to) {
    if (!file.empty()) {
        if (!pc::is_bare_name(file)) return;
        const std::string path = os::utf8_of(os::path_of(pc::save_folder().value_or(".")) / file);
        const std::vector<std::uint8_t> png = encode_indexed_png(picture.pixels.data(), pc::kScreenW, pc::kScreenH, picture.dac.data());
        std::string why;
        if (!write_plain_file(path, png.data(), png.size(), &why))
            std::fprintf(stderr, "pipewell: cannot write %s\n", printable(why).c_str());
        return;
    }
    // Never elsewhere than the player's folder: one that cannot take the picture is said instead.
    std::optional<std::string> mine;
    if (!shots_to) {
        const pc::SaveFolderState state = pc::save_folder_state();
        if (state.trouble == pc::SaveTrouble::none) mine = pc::save_folder();
        if (!mine) {
            std::fprintf(stderr, "pipewell: cannot save the screenshot: %s\n",
                         state.said.empty() ? "the data folder cannot be made" : state.said.c_str());
            say(not_saved_notice("Screenshot", state.trouble == pc::SaveTrouble::read_only ? "data folder read-only" : "no data folder"));
            return;
        }
    }
    const std::filesystem::path folder = os::path_of(shots_to ? *shots_to : *mine);
    std::string why;
    if (shots_to && !make_shot_folder(*shots_to, &why)) {
        std::fprintf(stderr, "pipewell: cannot make %s for the screenshot: %s\n", printable(*shots_to).c_str(), why.c_str());
        say(not_saved_notice("Screenshot", reason_words(why)));
        return;
    }
    const std::optional<std::filesystem::path> path = next_screenshot_path(folder);
    if (!path) {
        std::fprintf(stderr, "pipewell: no free screenshot name left (pipewell-0001.png to pipewell-%04d.png)\n", kMaxScreenshots);
        say(kNoScreenshotNameNotice);
        return;
    }
    if (!write_frame_png(os::utf8_of(*path), picture, &why)) {
        std::fprintf(stderr, "pipewell: cannot write %s\n", why.c_str());
        say(not_saved_notice("Screenshot", reason_words(why)));
        return;
    }
    // The whole path: the player's data folder is not where a player would look first.
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(*path, ec);
    std::fprintf(stderr, "pipewell: screenshot %s\n", os::utf8_of(ec ? *path : whole).c_str());
    say(screenshot_notice(path->filename().string()));
    if (recorder != nullptr) recorder->shot(us, path->filename().string());
}

// The program on the machine's own thread; when it ends, done is set and done_event wakes the window.
std::thread start_game(const Program& program, Bridge& bridge, pc::RealClock& clock, Outcome& outcome,
                       std::atomic<bool>& done, Uint32 done_event, const WindowRun& run) {
    return std::thread([&program, &bridge, &clock, &outcome, &done, done_event, run] {
        try {
            // Each run deals its own pieces, unless it plays a recording's again.
            outcome.result = run_program(bridge, clock, program, run.start_time.value_or(wall_seconds()), run.recorder);
            if (run.recorder != nullptr) run.recorder->finish(outcome.result.end_us, outcome.result.status);
        } catch (...) {
            outcome.error = std::current_exception();
            outcome.result.text = pc::text_screen();
            outcome.result.errors = pc::text_screen_errors();
        }
        done.store(true, std::memory_order_release);
        SDL_Event ev{};
        ev.type = done_event;
        SDL_PushEvent(&ev);
    });
}

void note_start(const WindowLoop& loop, bool fullscreen, WindowEnd* end) {
    if (end == nullptr) return;
    end->opened = true;
    end->size_at_start = loop.windowed_size();
    end->x_at_start = loop.windowed_x();
    end->y_at_start = loop.windowed_y();
    end->fullscreen_at_start = fullscreen;
}

void note_end(const WindowLoop& loop, SDL_Window* window, WindowEnd* end) {
    if (end == nullptr) return;
    end->fullscreen_at_end = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    end->watch = loop.watch_asked();
    end->closed = loop.closed();
    end->size_at_end = loop.windowed_size();
    end->x_at_end = loop.windowed_x();
    end->y_at_end = loop.windowed_y();
}

}  // namespace

int run_window(int (*program)(), const WindowConfig& config, WindowEnd* end, const WindowRun& asked) {
    WindowRun run = asked;
    quiet_sdl();
    if (!display_configured()) {
        std::fprintf(stderr, "%s\n", kNoDisplayMessage);
        return 1;
    }
    SignalWatch signals;  // before SDL and the machine start their threads
    RendererPlan plan;
    if (!start_sdl(plan)) {
        std::fprintf(stderr, "%s\n", kNoDisplayMessage);
        return 1;
    }
    Outcome outcome;
    {
        SdlSession session;
        WindowPtr window;
        Presenter presenter;
        if (!open_ready_window(config, plan, window, presenter)) return 1;
        if (run.open_recording) {
            std::string why;
            run.recorder = run.open_recording(why);
            if (run.recorder == nullptr && !why.empty()) {
                std::fprintf(stderr, "pipewell: cannot record: %s\n", why.c_str());
                return 2;
            }
        }
        Uint32 done_event = SDL_RegisterEvents(3);
        if (done_event == static_cast<Uint32>(-1)) done_event = SDL_USEREVENT;
        const Uint32 signal_event = done_event + 1;
        const Uint32 frame_event = done_event + 2;
        signals.start(signal_event);
        // A notice said on any thread wakes the loop to show it (the frame event only wakes it).
        notices().on_news([frame_event] {
            SDL_Event ev{};
            ev.type = frame_event;
            SDL_PushEvent(&ev);
        });
        if (run.first_start && !config.watching) say(kFirstStartNotice);

        pc::RealClock clock;
        Bridge bridge(clock);
        bridge.set_tap_assist(config.tap_assist);
        bridge.set_shot_handler([recorder = run.recorder, shots_to = run.shots_to](const Frame& f, std::uint64_t us, const std::string& file) {
            save_shot(f, us, file, recorder, shots_to);
        });
        if (run.watch != nullptr) bridge.watch(run.watch);
        bridge.watch_frames([frame_event] {
            SDL_Event ev{};
            ev.type = frame_event;
            SDL_PushEvent(&ev);
        });
        std::atomic<bool> done{false};
        const Program game_main = program;
        std::thread game = start_game(game_main, bridge, clock, outcome, done, done_event, run);
        WindowLoop loop(window.get(), presenter, bridge, done, done_event, config, signal_event, frame_event);
        note_start(loop, config.fullscreen, end);
        // Fullscreen once the window's own size and place are known, to come back to.
        if (config.fullscreen) SDL_SetWindowFullscreen(window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
        loop.run();
        game.join();
        notices().on_news(nullptr);
        note_end(loop, window.get(), end);
    }  // the window closes before the text screen is printed
    if (outcome.error) std::rethrow_exception(outcome.error);
    write_text_screen(outcome.result.text, outcome.result.errors);
    if (run.result != nullptr) *run.result = outcome.result;
    return outcome.result.status;
}

}  // namespace host
