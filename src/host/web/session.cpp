#include "host/web/session.hpp"

#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include "host/notice.hpp"
#include "host/script.hpp"
#include "host/options/config.hpp"
#include "host/packed.hpp"
#include "host/recorder.hpp"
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
void pw_js_naming(int row);
void pw_js_recording(const char* text);
void pw_js_watching(const char* name);
void pw_js_watch_done(const char* utf8_text, int status, int stopped);
void pw_js_options_kept(const char* settings_text, int fullscreen, int pause_on_blur, int nearest);
}

namespace host {
namespace {

constexpr const char* kDataDir = "/data";  // packed with the page
constexpr const char* kReplayDir = "/replay";
constexpr const char* kWatchDir = "/watch";  // a recording's own table, never the player's
constexpr std::string_view kLastRecording = "last-recording.txt";

// A replay or a watch reads its pictures from the folder it runs in, as pipewell-replay does:
// the packed files are laid out there, beside the files the page fetched for it.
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

}  // namespace

std::string WebSession::saved_folder() const {
    return pc::saved_folder(pc::FileLayout::Player, pc::FileEnv::of_process()).value_or("");
}

bool WebSession::kept(std::string_view name) { return pc::is_saved_name(name) || name == kLastRecording; }

std::string WebSession::not_kept_notice(std::string_view name, std::string why) {
    while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
    return not_saved_notice(name == kLastRecording ? "Recording" : "Table", as_reason(std::move(why)));
}

// What the options say, applied to the page's host: the extra keys and the tap assist.
void WebSession::apply_options() {
    if (host_ == nullptr) return;
    host_->unbind_all();
    for (const auto& [usage, target] : config_.keys) host_->bind(usage, target);
    host_->set_tap_assist(touch_ || config_.tap_assist);
    // The machine stands still while the screen is open, as while the page is away.
    host_->set_active(page_active_ && !options_.controller().menu_open());
}

void WebSession::set_page_active(bool active) {
    page_active_ = active;
    apply_options();
}

void WebSession::set_touch(bool on) {
    touch_ = on;
    show_as_is();
    apply_options();
}

void WebSession::set_fullscreen(bool on) {
    fullscreen_ = on;
    show_as_is();
}

// The options screen says what the page is, not only what the file asks: full screen only while
// the page is (a reloaded page is never full screen until asked again, whatever the file says),
// tap assist on wherever it is (a touch screen has it always). What the file says of them is
// left as it is unless the player changes it on the screen.
void WebSession::show_as_is() {
    config_.fullscreen = fullscreen_;
    config_.tap_assist = config_.tap_assist || touch_;
    options_.controller().menu().set_values(options::values_from(config_));
}

void WebSession::options_kept(bool fullscreen) {
    pw_js_options_kept(settings_text_.c_str(), fullscreen ? 1 : 0, config_.pause_on_focus_loss ? 1 : 0,
                       config_.view.scale == ScaleMode::Nearest ? 1 : 0);
}

void WebSession::read_settings(const std::string& text) {
    settings_text_ = text;
    config_ = programs_.read_settings(settings_text_);
    config_.keeps_recordings = false;  // the page keeps no recordings: the screen offers none
    show_as_is();
    apply_options();
    options_kept(fullscreen_);
}

void WebSession::after_options() {
    options::Menu& menu = options_.controller().menu();
    if (menu.take_changes()) {
        WindowConfig next = config_;
        options::apply(menu.values(), next);
        settings_text_ = programs_.keep_settings(settings_text_, config_, next);
        config_ = next;
        const bool asked = config_.fullscreen;  // the page goes full screen (or leaves it) if it can
        show_as_is();
        options_kept(asked);
    }
    apply_options();
}

bool WebSession::watch_link(std::string_view fragment) {
    const auto text = recording_from_fragment(fragment);
    if (!text) return false;
    const fs::path dir = "/fetched", path = dir / "shared-recording.txt";
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << *text;
    if (!out.flush()) return false;
    watch_next(path.string(), "a shared game");
    return true;
}

void WebSession::watch_next(std::string path, std::string name) {
    watch_ = std::move(path);
    watch_name_ = std::move(name);
    restart_ = true;
}

int WebSession::replay(const std::string& script, const std::string& time) {
    lay_out_data(kReplayDir);
    const int status = programs_.replay({"pipewell-replay", "--dir", kReplayDir, "--time", time, script});
    pw_js_replay_done(pc::cp437_to_utf8(pc::text_screen()).c_str(), status);
    return status;
}

// Whether a level is being played, for the page's hold on the screen's sleep: from a game's first
// frame to the start of the next game (its intermission).
void WebSession::set_playing(bool on) {
    if (on == playing_) return;
    playing_ = on;
    pw_js_playing(on ? 1 : 0);
}

// The name entry, for the page's help with typing it on a touch screen: the letters come with it
// and never outlive it.
void WebSession::set_naming(int row) {
    if (row == naming_) return;
    naming_ = row;
    if (row < 0) options_.controller().close_picker();
    pw_js_naming(row);
}

// A run of the game on the page's host; watching plays the recording's keys, else the page's
// are taken and recorded.
RunResult WebSession::run(WebHost& web, WebClock& clock, std::int64_t start, pc::InputLog* log) {
    host_ = &web;
    apply_options();
    struct Gone {  // the host goes with this run, however it ends
        WebSession& s;
        ~Gone() {
            s.host_ = nullptr;
            s.set_playing(false);
            s.set_naming(-1);
        }
    } gone{*this};
    return run_program(web, clock, [this] {
        booted_ = true;
        pw_js_started();
        return programs_.game({[this](bool on) { set_playing(on); }, [this](int row) { set_naming(row); }});
    }, start, log);
}

void WebSession::play_one(std::optional<std::int64_t> start) {
    WebClock clock;
    WebHost web(clock, picture_, &pw_js_frame_due);
    const std::int64_t at = start ? *start : static_cast<std::int64_t>(std::time(nullptr));
    Recorder rec(at, programs_.version, read_start_table());
    const RunResult r = run(web, clock, at, &rec);
    rec.finish(r.end_us, r.status);
    // The last game is kept beside the table, where the page keeps the game's own files.
    if (const auto folder = pc::save_folder()) {
        std::ofstream out(fs::path(*folder) / kLastRecording, std::ios::binary | std::ios::trunc);
        out << rec.text();
    }
    pw_js_recording(rec.text().c_str());
    pw_js_ended(pc::cp437_to_utf8(r.text).c_str(), r.status);
}

// A recording played at the page's pace (or faster, or slower), in a scratch folder of its own,
// so watching never touches the player's table.
void WebSession::watch_one(const std::string& path, const std::string& name) {
    Script s = read_script_file(path, name, programs_.version);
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
    std::string why;
    const bool placed = place_start_table(s, why);
    if (!why.empty()) std::fprintf(stderr, "pipewell: %s\n", why.c_str());
    if (!placed) {
        pc::set_file_layout(pc::FileLayout::Player);
        fs::current_path(back, ec);
        pw_js_watch_done(("pipewell: " + why + "\n").c_str(), 2, 0);
        return;
    }
    WebClock clock;
    WebHost web(clock, picture_, &pw_js_frame_due);
    web.watch(std::move(s.events));
    pw_js_watching(name.c_str());
    std::string text;
    int status = 0, stopped = 0;
    try {
        const RunResult r = run(web, clock, s.start_time.value_or(0), nullptr);
        text = pc::cp437_to_utf8(r.text);
        status = r.status;
        // A watch is the recorded game again: one that ended elsewhere is said, as the replay says it.
        if (const std::string elsewhere = ended_elsewhere(s, r.end_us, r.status, "watch"); !elsewhere.empty())
            std::fprintf(stderr, "pipewell: %s\n", elsewhere.c_str());
    } catch (const WebHost::Stopped&) {
        stopped = 1;
    }
    pc::set_file_layout(pc::FileLayout::Player);
    fs::current_path(back, ec);
    pw_js_watch_done(text.c_str(), status, stopped);
}

void WebSession::play(std::optional<std::int64_t> start, const std::string& watch) {
    pc::set_file_layout(pc::FileLayout::Player);
    if (!watch.empty()) watch_next(watch, watch);
    for (;;) {
        if (!watch_.empty()) {
            const std::string path = std::exchange(watch_, {}), name = std::exchange(watch_name_, {});
            watch_one(path, name);
        } else {
            play_one(start);
        }
        // The farewell stays on the page until the player asks for another go.
        restart_ = false;
        while (!restart_) emscripten_sleep(100);
    }
}

}  // namespace host
