// pipewell in a browser page: the same game on the same emulated PC, on the page's one thread.
//
// The page (pipewell.js with page.js, index.html) starts this program with its arguments:
//   (none) or --time SECONDS            play; data from $PIPEWELL_DATA_DIR (/data), the game's own
//                                       files in $XDG_DATA_HOME/pipewell, kept by the page
//   --replay SCRIPT [--time SECONDS]    a replay script on the virtual clock, as pipewell-replay
//                                       runs it, its captures left in /replay for the page
//   --watch RECORDING                   a recording played at the page's pace, then play
#include <emscripten.h>

#include <cstdio>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/replay.hpp"
#include "game/game.hpp"
#include "host/geometry.hpp"
#include "host/headless/script.hpp"
#include "host/number.hpp"
#include "host/recorder.hpp"
#include "host/run_program.hpp"
#include "host/web/picture.hpp"
#include "host/web/web_clock.hpp"
#include "host/web/web_host.hpp"
#include "host/web/web_options.hpp"
#include "host/pad_binding.hpp"
#include "host/options/config.hpp"
#include "app/launch.hpp"
#include "app/settings.hpp"
#include "pc/paths.hpp"
#include "pc/pc.hpp"

namespace fs = std::filesystem;

extern "C" {
// From the page's library (library.js).
void pw_js_ended(const char* utf8_text, int status);
void pw_js_started();
void pw_js_frame_due();
void pw_js_replay_done(const char* utf8_text, int status);
void pw_js_playing(int on);
void pw_js_recording(const char* text);
void pw_js_watching(const char* name);
void pw_js_watch_done(const char* utf8_text, int status, int stopped);
void pw_js_options_kept(const char* settings_text, int fullscreen, int pause_on_blur, int nearest);
}

namespace {

constexpr const char* kDataDir = "/data";  // packed with the page
constexpr const char* kReplayDir = "/replay";
constexpr const char* kWatchDir = "/watch";  // a recording's own table, never the player's

#ifndef PW_VERSION
#define PW_VERSION ""
#endif

host::WebHost* g_host = nullptr;
host::WebPicture g_picture;
bool g_booted = false;
bool g_restart = false;
bool g_tap_assist = false;
std::string g_watch;       // the recording to watch next, as a path
std::string g_watch_name;  // and as the player knows it

// The options, kept by the page in the browser's storage as the text of a settings file: read
// with the window's reader, each change written in with the window's editor.
host::WebOptions g_options;
std::string g_settings_text;
app::Settings g_settings;
host::WindowConfig g_config;
bool g_page_active = true;

// What the options say, applied to the page's host: the extra keys and the tap assist.
void apply_options() {
    if (g_host == nullptr) return;
    g_host->unbind_all();
    for (const auto& [usage, target] : g_config.keys) g_host->bind(usage, target);
    g_host->set_tap_assist(g_tap_assist || g_config.tap_assist);
    // The machine stands still while the screen is open, as while the page is away.
    g_host->set_active(g_page_active && !g_options.controller().menu_open());
}

// After every event the screen took: what changed is applied and handed to the page to keep.
void after_options() {
    host::options::Menu& menu = g_options.controller().menu();
    if (menu.take_changes()) {
        host::WindowConfig next = g_config;
        host::options::apply(menu.values(), next);
        const app::Settings kept = app::keep_options(g_settings, g_config, next);
        g_settings_text = app::edit_settings(g_settings_text, g_settings, kept);
        g_settings = kept;
        g_config = next;
        pw_js_options_kept(g_settings_text.c_str(), g_config.fullscreen ? 1 : 0, g_config.pause_on_focus_loss ? 1 : 0,
                           g_config.view.scale == host::ScaleMode::Nearest ? 1 : 0);
    }
    apply_options();
}

// A replay reads its pictures from the folder it runs in, as pipewell-replay does: the packed
// files are laid out there, beside the files the page fetched for it.
bool lay_out_data(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    bool ok = true;
    for (const auto& entry : fs::directory_iterator(kDataDir, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ofstream out(dir / entry.path().filename(), std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        ok = ok && in && out;
    }
    return ok && !ec;
}

std::optional<std::string> option(const std::vector<std::string_view>& args, std::string_view name) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return std::string(args[i + 1]);
    return std::nullopt;
}

int replay(const std::string& script, const std::string& time) {
    lay_out_data(kReplayDir);
    std::vector<std::string> a{"pipewell-replay", "--dir", kReplayDir, "--time", time, script};
    std::vector<char*> argv;
    for (std::string& s : a) argv.push_back(s.data());
    const int status = app::replay_main(static_cast<int>(argv.size()), argv.data(), &pw::main);
    pw_js_replay_done(pc::cp437_to_utf8(pc::text_screen()).c_str(), status);
    return status;
}

// Whether a level is being played, for the page's hold on the screen's sleep: from a game's first
// frame to the start of the next game (its intermission).
bool g_playing = false;
void set_playing(bool on) {
    if (on == g_playing) return;
    g_playing = on;
    pw_js_playing(on ? 1 : 0);
}

// A run of the game on the page's host; watching plays `watch`'s keys, else the page's are taken
// and recorded.
host::RunResult run(host::WebHost& web, host::WebClock& clock, std::int64_t start, pc::InputLog* log) {
    g_host = &web;
    apply_options();
    const host::RunResult r = host::run_program(web, clock, [] {
        pw::reset_everything();  // another go starts as a fresh load of the program would
        pw::frame_hook = [] { set_playing(true); };
        pw::game_hook = [] { set_playing(false); };
        g_booted = true;
        pw_js_started();
        return pw::main();
    }, start, log);
    g_host = nullptr;
    set_playing(false);
    return r;
}

void play_one(std::optional<std::int64_t> time) {
    host::WebClock clock;
    host::WebHost web(clock, g_picture, &pw_js_frame_due);
    web.set_tap_assist(g_tap_assist);
    const std::int64_t start = time ? *time : static_cast<std::int64_t>(std::time(nullptr));
    host::Recorder rec(start, PW_VERSION);
    const host::RunResult r = run(web, clock, start, &rec);
    rec.finish(r.end_us, r.status);
    pw_js_recording(rec.text().c_str());
    pw_js_ended(pc::cp437_to_utf8(r.text).c_str(), r.status);
}

// A recording played at the page's pace (or faster, or slower), in a scratch folder of its own,
// so watching never touches the player's table.
void watch_one(const std::string& path, const std::string& name) {
    std::ifstream in(path);
    host::Script s = host::parse_script(in, name, PW_VERSION);
    if (!in.is_open()) s.errors.insert(s.errors.begin(), "pipewell: cannot read " + name);
    for (const std::string& w : s.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    if (!s.errors.empty()) {
        std::string text;
        for (const std::string& e : s.errors) {
            std::fprintf(stderr, "%s\n", e.c_str());
            text += e + "\n";
        }
        pw_js_watch_done(text.c_str(), 2, 0);
        return;
    }
    std::error_code ec;
    fs::remove_all(kWatchDir, ec);
    lay_out_data(kWatchDir);
    const fs::path back = fs::current_path(ec);
    fs::current_path(kWatchDir, ec);
    pc::set_file_layout(pc::FileLayout::Replay);
    host::WebClock clock;
    host::WebHost web(clock, g_picture, &pw_js_frame_due);
    web.watch(std::move(s.events));
    pw_js_watching(name.c_str());
    std::string text;
    int status = 0, stopped = 0;
    try {
        const host::RunResult r = run(web, clock, s.start_time.value_or(0), nullptr);
        text = pc::cp437_to_utf8(r.text);
        status = r.status;
        // A watch is the recorded game again: one that ended elsewhere is said, as the replay says it.
        if (s.end_us && s.end_status && (r.end_us != *s.end_us || r.status != *s.end_status))
            std::fprintf(stderr, "pipewell: warning: the recording ended at %lluus with status %d, this watch at %lluus with status %d\n",
                         static_cast<unsigned long long>(*s.end_us), *s.end_status, static_cast<unsigned long long>(r.end_us), r.status);
    } catch (const host::WebHost::Stopped&) {
        g_host = nullptr;
        set_playing(false);
        stopped = 1;
    }
    pc::set_file_layout(pc::FileLayout::Player);
    fs::current_path(back, ec);
    pw_js_watch_done(text.c_str(), status, stopped);
}

[[noreturn]] void play(std::optional<std::int64_t> time) {
    pc::set_file_layout(pc::FileLayout::Player);
    for (;;) {
        if (!g_watch.empty()) {
            const std::string path = std::exchange(g_watch, {}), name = std::exchange(g_watch_name, {});
            watch_one(path, name);
        } else {
            play_one(time);
        }
        // The farewell stays on the page until the player asks for another go.
        g_restart = false;
        while (!g_restart) emscripten_sleep(100);
    }
}

}  // namespace

extern "C" {

// A key of the page: its KeyboardEvent.code, down or up, the character it types. 1 when the
// game takes the key (the page then keeps the browser from acting on it).
EMSCRIPTEN_KEEPALIVE int pw_web_key(const char* code, int down, int ch) {
    if (g_host == nullptr || code == nullptr) return 0;
    const std::uint8_t c = ch > 0 && ch < 256 ? static_cast<std::uint8_t>(ch) : 0;
    return g_host->key(code, down != 0, c) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void pw_web_type(int ch) {
    if (g_host != nullptr && ch > 0 && ch < 128) g_host->type(static_cast<char>(ch));
}

EMSCRIPTEN_KEEPALIVE void pw_web_active(int active) {
    g_page_active = active != 0;
    apply_options();
}

// The settings the page kept in the browser's storage (a settings file's text), before a game.
EMSCRIPTEN_KEEPALIVE void pw_web_settings(const char* text) {
    g_settings_text = text != nullptr ? text : "";
    std::vector<std::string> warnings;
    g_settings = app::parse_settings(g_settings_text, warnings);
    g_config = app::window_config(g_settings, app::CommandLine{});
    g_config.keeps_recordings = false;  // the page keeps no recordings: the screen offers none
    g_options.controller().menu().set_values(host::options::values_from(g_config));
    apply_options();
    pw_js_options_kept(g_settings_text.c_str(), g_config.fullscreen ? 1 : 0, g_config.pause_on_focus_loss ? 1 : 0,
                       g_config.view.scale == host::ScaleMode::Nearest ? 1 : 0);
}

// The declared defaults as a first settings file gives them: what the page holds until it has kept
// settings of its own (pw_web_pad_code answers from these before pw_web_settings too).
EMSCRIPTEN_KEEPALIVE const char* pw_web_default_settings() {
    static const std::string text = app::format_settings(app::Settings{});
    return text.c_str();
}

// A key for the options screen first: 1 when it took it (F1, and every key while it is open).
EMSCRIPTEN_KEEPALIVE int pw_web_options_key(const char* code, int down) {
    if (code == nullptr) return 0;
    const auto usage = host::usage_from_web_code(code);
    if (!usage) return 0;
    auto& c = g_options.controller();
    const bool waiting = c.menu_open() && c.menu().mode() == host::options::Menu::Mode::WaitKey;
    if (waiting && down == 2) return 1;  // a held key's repeat is no second press
    const bool taken = down != 0 ? c.key_down(*usage) : c.key_up(*usage);
    after_options();
    return taken ? 1 : 0;
}

// A pad's button or stick direction by the settings file's name: 1 when the screen or the letter
// picker took it.
EMSCRIPTEN_KEEPALIVE int pw_web_options_pad(const char* source, int down) {
    if (source == nullptr) return 0;
    auto& c = g_options.controller();
    const bool taken = down != 0 ? c.pad_down(source) : c.pad_up(source);
    after_options();
    return taken ? 1 : 0;
}

// A click or touch at x, y of the canvas's w x h pixels; 1 when the screen or the picker took it.
EMSCRIPTEN_KEEPALIVE int pw_web_options_tap(int x, int y, int w, int h) {
    const bool taken = g_options.shown() && g_options.controller().tap(x, y, w, h);
    after_options();
    return taken ? 1 : 0;
}

// The gear button: the screen opens (or closes).
EMSCRIPTEN_KEEPALIVE void pw_web_options_open() {
    auto& c = g_options.controller();
    if (c.menu_open()) c.close_menu();
    else c.open_menu();
    after_options();
}

// What a pad's button or stick direction (the settings file's name) sends, as the page's key
// code ("ArrowLeft"), from the options' pad bindings; "" for nothing. The stick's dead zone in
// thousandths of its travel for "deadzone".
EMSCRIPTEN_KEEPALIVE const char* pw_web_pad_code(const char* source) {
    static std::string out;
    out.clear();
    if (source == nullptr) return out.c_str();
    if (std::string_view(source) == "deadzone") {
        out = std::to_string(g_config.pad.dead_zone * 1000 / 32767);
        return out.c_str();
    }
    const auto s = host::pad_source_from_name(source);
    if (!s) return out.c_str();
    static constexpr const char* kCodes[][2] = {{"left", "ArrowLeft"}, {"right", "ArrowRight"}, {"up", "ArrowUp"},
                                                {"down", "ArrowDown"}, {"enter", "Enter"}, {"esc", "Escape"}};
    for (const host::PadBinding& b : g_config.pad.bindings) {
        if (!(b.source == *s)) continue;
        for (const auto& [name, code] : kCodes)
            if (host::key_from_name(name)->key == b.target) out = code;
        break;  // a source bound twice counts with its first binding, as in the window
    }
    return out.c_str();
}

// 1 while the screen is open, 2 while the letter picker is; 0 otherwise.
EMSCRIPTEN_KEEPALIVE int pw_web_options_shown() {
    auto& c = g_options.controller();
    return c.menu_open() ? 1 : c.picker_open() ? 2 : 0;
}

// The letter picker's typing, at the page's clock (milliseconds), to the machine.
// 1 when it handed the machine something.
EMSCRIPTEN_KEEPALIVE int pw_web_options_pump(double now_ms) {
    auto& t = g_options.controller().typist();
    if (g_host == nullptr || !t.busy()) return 0;
    int n = 0;
    t.pass(static_cast<std::uint64_t>(now_ms * 1000.0), [&n](std::uint8_t b, std::uint8_t ch) {
        g_host->push(b, ch);
        ++n;
    });
    return n > 0 ? 1 : 0;
}

// The canvas's w x h picture with the screen or the picker over it, as R G B A bytes; null
// when neither is shown.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* pw_web_options_picture(int w, int h) {
    if (!g_booted || !g_options.shown()) return nullptr;
    return g_options.picture(pc::machine().frame(), w, h);
}

// On for touch screens: a quick tap on Left or Right is held until the game has seen it.
EMSCRIPTEN_KEEPALIVE void pw_web_tap_assist(int on) {
    g_tap_assist = on != 0;
    if (g_host != nullptr) g_host->set_tap_assist(g_tap_assist);
}

// The latest frame as R G B A bytes, or null when the canvas already shows it.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* pw_web_frame() {
    if (!g_booted) return nullptr;
    return g_picture.update(pc::machine().frame());
}

EMSCRIPTEN_KEEPALIVE int pw_web_ticks() { return g_booted ? pc::machine().ticks() : -1; }

EMSCRIPTEN_KEEPALIVE void pw_web_restart() { g_restart = true; }

// Watch the recording at path (named so in messages) once the program on the page has ended.
EMSCRIPTEN_KEEPALIVE void pw_web_watch(const char* path, const char* name) {
    if (path == nullptr || name == nullptr) return;
    g_watch = path;
    g_watch_name = name;
    g_restart = true;
}

// While watching: the speed (a quarter to eight times the recording's own), a pause, the end.
EMSCRIPTEN_KEEPALIVE void pw_web_watch_speed(double speed) {
    if (g_host != nullptr && g_host->watching() && speed >= 0.25 && speed <= 8) g_host->clock().set_speed(speed);
}

EMSCRIPTEN_KEEPALIVE void pw_web_watch_stop() {
    if (g_host != nullptr && g_host->watching()) g_host->stop();
}

// Where the picture goes on a page of w x h device pixels: out[0..4] = factor, x, y, w, h.
EMSCRIPTEN_KEEPALIVE void pw_web_place(int w, int h, int* out) {
    const host::Placement p = host::place_picture(w, h, g_config.view);
    out[0] = p.factor;
    out[1] = p.dest.x;
    out[2] = p.dest.y;
    out[3] = p.dest.w;
    out[4] = p.dest.h;
}

// Timed keys in the replay scripts' words, fired on the page's own clock; the number of bad lines.
EMSCRIPTEN_KEEPALIVE int pw_web_play(const char* text) {
    if (g_host == nullptr || text == nullptr) return -1;
    std::istringstream in(text);
    host::Script s = host::parse_script(in, "script");
    if (s.errors.empty()) g_host->play(std::move(s.events));
    return static_cast<int>(s.errors.size());
}

}  // extern "C"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const std::optional<std::string> time = option(args, "--time");
    if (const auto script = option(args, "--replay")) return replay(*script, time.value_or("0"));
    if (const auto file = option(args, "--watch")) {
        g_watch = *file;
        g_watch_name = *file;
    }
    // A start time is refused as pipewell-replay refuses it, on the page for the player to see.
    std::optional<std::int64_t> start;
    if (time) {
        start = host::parse_whole<std::int64_t>(*time, 0, app::kLatestStartTime);
        if (!start) {
            const std::string why = "pipewell: time=" + *time + " is not a start time: a whole number of seconds from 0 to " +
                                    std::to_string(app::kLatestStartTime);
            std::fprintf(stderr, "%s\n", why.c_str());
            pw_js_ended(why.c_str(), 2);
            return 2;
        }
    }
    play(start);
}
