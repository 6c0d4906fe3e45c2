// What the page calls in the program: thin doors into the page's session (session.hpp). Straight
// calls with C strings and numbers, which the page makes between the machine's naps.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/geometry.hpp"
#include "host/script.hpp"
#include "host/keymap.hpp"
#include "host/options/picker.hpp"
#include "host/notice.hpp"
#include "host/packed.hpp"
#include "host/pad_binding.hpp"
#include "host/web/session.hpp"

extern "C" void pw_js_notice_news();  // library.js: the page shows the notices again

namespace {

host::WebSession& s() { return host::page_session(); }
std::vector<std::uint8_t> g_merged;  // the last merge's table

// The standard mapping's buttons of a browser's pad, in its order, by the settings file's names.
constexpr const char* kStandardButtons[] = {"a", "b", "x", "y", "leftshoulder", "rightshoulder", "lefttrigger+",
                                            "righttrigger+", "back", "start", "leftstick", "rightstick", "dpup",
                                            "dpdown", "dpleft", "dpright", "guide"};

std::vector<std::uint8_t> bytes(const std::uint8_t* p, int n) {
    return p != nullptr && n > 0 ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>{};
}

}  // namespace

extern "C" {

// A key of the page: its KeyboardEvent.code, down or up, the character it types. 1 when the
// game takes the key (the page then keeps the browser from acting on it).
EMSCRIPTEN_KEEPALIVE int pw_web_key(const char* code, int down, int ch) {
    host::WebHost* h = s().host();
    if (h == nullptr || code == nullptr) return 0;
    const std::uint8_t c = ch > 0 && ch < 256 ? static_cast<std::uint8_t>(ch) : 0;
    return h->key(code, down != 0, c) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void pw_web_type(int ch) {
    if (s().host() != nullptr && ch > 0 && ch < 128) s().host()->type(static_cast<char>(ch));
}

EMSCRIPTEN_KEEPALIVE void pw_web_active(int active) { s().set_page_active(active != 0); }

// How many pads the page sees, each time that changes: the options' Pad page says when none is.
EMSCRIPTEN_KEEPALIVE void pw_web_pads(int count) {
    s().options().controller().menu().set_pads(count);
    s().after_options();
}

// The settings the page kept in the browser's storage (a settings file's text), before a game.
EMSCRIPTEN_KEEPALIVE void pw_web_settings(const char* text) { s().read_settings(text != nullptr ? text : ""); }

// A key for the options screen first: 1 when it took it (F1, and every key while it is open).
EMSCRIPTEN_KEEPALIVE int pw_web_options_key(const char* code, int down) {
    if (code == nullptr) return 0;
    const auto usage = host::usage_from_web_code(code);
    if (!usage) return 0;
    auto& c = s().options().controller();
    const bool waiting = c.menu_open() && c.menu().mode() == host::options::Menu::Mode::WaitKey;
    if (waiting && down == 2) return 1;  // a held key's repeat is no second press
    const bool taken = down != 0 ? c.key_down(*usage) : c.key_up(*usage);
    s().after_options();
    return taken ? 1 : 0;
}

// A pad's button or stick direction by the settings file's name: 1 when the screen or the letter
// picker took it.
EMSCRIPTEN_KEEPALIVE int pw_web_options_pad(const char* source, int down) {
    if (source == nullptr) return 0;
    auto& c = s().options().controller();
    const bool taken = down != 0 ? c.pad_down(source) : c.pad_up(source);
    s().after_options();
    return taken ? 1 : 0;
}

// A click or touch at x, y of the canvas's w x h pixels; 1 when the screen or the picker took it.
EMSCRIPTEN_KEEPALIVE int pw_web_options_tap(int x, int y, int w, int h) {
    const bool taken = s().options().shown() && s().options().controller().tap(x, y, w, h);
    s().after_options();
    return taken ? 1 : 0;
}

// The gear button: the screen opens (or closes).
EMSCRIPTEN_KEEPALIVE void pw_web_options_open() {
    auto& c = s().options().controller();
    if (c.menu_open()) c.close_menu();
    else c.open_menu();
    s().after_options();
}

// The settings file's name of the standard mapping's button i, "" past the last.
EMSCRIPTEN_KEEPALIVE const char* pw_web_pad_button(int i) {
    return i >= 0 && i < static_cast<int>(std::size(kStandardButtons)) ? kStandardButtons[i] : "";
}

// What a pad's button or stick direction (the settings file's name) sends, as the page's key
// code ("ArrowLeft"), from the options' pad bindings; "" for nothing. The stick's dead zone in
// thousandths of its travel for "deadzone".
EMSCRIPTEN_KEEPALIVE const char* pw_web_pad_code(const char* source) {
    static std::string out;
    out.clear();
    if (source == nullptr) return out.c_str();
    const host::WindowConfig& config = s().config();
    if (std::string_view(source) == "deadzone") {
        out = std::to_string(config.pad.dead_zone * 1000 / 32767);
        return out.c_str();
    }
    const auto src = host::pad_source_from_name(source);
    if (!src) return out.c_str();
    static constexpr const char* kCodes[][2] = {{"left", "ArrowLeft"}, {"right", "ArrowRight"}, {"up", "ArrowUp"},
                                                {"down", "ArrowDown"}, {"enter", "Enter"}, {"esc", "Escape"}};
    for (const host::PadBinding& b : config.pad.bindings) {
        if (!(b.source == *src)) continue;
        for (const auto& [name, code] : kCodes)
            if (host::key_from_name(name)->key == b.target) out = code;
        break;  // a source bound twice counts with its first binding, as in the window
    }
    return out.c_str();
}

// The letters button of the page's high-score screen: the picker opens (or closes), its grid on
// the half of the picture away from the name being typed.
EMSCRIPTEN_KEEPALIVE void pw_web_picker(int open) {
    auto& c = s().options().controller();
    constexpr int kRowsAbove = 5;  // the table's rows in the picture's top half
    if (open != 0) c.open_picker(s().naming_row() >= kRowsAbove);
    else c.close_picker();
    s().after_options();
}

// The picker's cells for the page's own letter pad on a phone held upright, where the picture is
// too narrow for a thumb on each: cell i's label ("" past the last), and a tap on it, typed as the
// picker types.
EMSCRIPTEN_KEEPALIVE const char* pw_web_picker_label(int i) {
    static std::string label;
    const int col = i % host::options::kPickerCols, row = i / host::options::kPickerCols;
    label = i >= 0 ? std::string(host::options::picker_label(col, row)) : "";
    return label.c_str();
}

EMSCRIPTEN_KEEPALIVE void pw_web_picker_type(int i) {
    if (i < 0) return;
    const char c = host::options::picker_char(i % host::options::kPickerCols, i / host::options::kPickerCols);
    if (c != 0) s().options().controller().typist().type(c);
}

// Where the picker's cell that types ch lies on the canvas's w x h pixels (out: x, y of its
// middle); 0 when the picker is not shown or has no such cell. For tests that tap it as a finger.
EMSCRIPTEN_KEEPALIVE int pw_web_picker_cell(int ch, int w, int h, int* out) {
    const auto& p = s().options().controller().picker();
    if (!p.is_open() || out == nullptr) return 0;
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            int col = 0, row = 0;
            if (host::options::hit_picker(p, w, h, x, y, col, row) && host::options::picker_char(col, row) == static_cast<char>(ch)) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    if (n == 0) return 0;
    out[0] = static_cast<int>(sx / n);
    out[1] = static_cast<int>(sy / n);
    return 1;
}

// What the options screen shows for "fullscreen" or "tap_assist": 1 on, 0 off, -1 for another name.
EMSCRIPTEN_KEEPALIVE int pw_web_option_shown(const char* which) {
    if (which == nullptr) return -1;
    const auto& v = s().options().controller().menu().values();
    const std::string_view w(which);
    return w == "fullscreen" ? (v.fullscreen ? 1 : 0) : w == "tap_assist" ? (v.tap_assist ? 1 : 0) : -1;
}

// 1 while the screen is open, 2 while the letter picker is; 0 otherwise.
EMSCRIPTEN_KEEPALIVE int pw_web_options_shown() {
    auto& c = s().options().controller();
    return c.menu_open() ? 1 : c.picker_open() ? 2 : 0;
}

// The letter picker's typing, at the page's clock (milliseconds), to the machine.
// 1 when it handed the machine something.
EMSCRIPTEN_KEEPALIVE int pw_web_options_pump(double now_ms) {
    auto& t = s().options().controller().typist();
    host::WebHost* h = s().host();
    if (h == nullptr || !t.busy()) return 0;
    int n = 0;
    t.pass(static_cast<std::uint64_t>(now_ms * 1000.0), [&n, h](std::uint8_t b, std::uint8_t ch) {
        h->push(b, ch);
        ++n;
    });
    return n > 0 ? 1 : 0;
}

// The canvas's w x h picture with the screen or the picker over it, as R G B A bytes; null
// when neither is shown.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* pw_web_options_picture(int w, int h) {
    if (!s().booted() || !s().options().shown()) return nullptr;
    return s().options().picture(pc::machine().frame(), w, h);
}

// On for touch screens: a quick tap on Left or Right is held until the game has seen it.
EMSCRIPTEN_KEEPALIVE void pw_web_tap_assist(int on) { s().set_touch(on != 0); }

// Whether the page is in full screen now (the options screen says what is, not what was asked).
EMSCRIPTEN_KEEPALIVE void pw_web_fullscreen(int on) { s().set_fullscreen(on != 0); }

// The latest frame as R G B A bytes, or null when the canvas already shows it.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* pw_web_frame() {
    if (!s().booted()) return nullptr;
    return s().picture().update(pc::machine().frame());
}

EMSCRIPTEN_KEEPALIVE int pw_web_ticks() { return s().booted() ? pc::machine().ticks() : -1; }

EMSCRIPTEN_KEEPALIVE void pw_web_restart() { s().restart(); }

// Watch the recording at path (named so in messages) once the program on the page has ended.
EMSCRIPTEN_KEEPALIVE void pw_web_watch(const char* path, const char* name) {
    if (path != nullptr && name != nullptr) s().watch_next(path, name);
}

// While watching: the speed (a quarter to eight times the recording's own), a pause, the end.
EMSCRIPTEN_KEEPALIVE void pw_web_watch_speed(double speed) {
    host::WebHost* h = s().host();
    if (h != nullptr && h->watching() && speed >= 0.25 && speed <= 8) h->clock().set_speed(speed);
}

// The speed the watch has kept over the last second: less than asked when the page cannot keep up.
EMSCRIPTEN_KEEPALIVE double pw_web_watch_reached() {
    host::WebHost* h = s().host();
    return h != nullptr && h->watching() ? h->clock().reached_speed() : 0;
}

EMSCRIPTEN_KEEPALIVE void pw_web_watch_stop() {
    host::WebHost* h = s().host();
    if (h != nullptr && h->watching()) h->stop();
}

// The program's notices as the page shows them over the picture, on the page's clock in
// milliseconds: the text to show now ("" for none), and how long until that changes (-1: nothing
// shown or waiting). notices_start has the page hear of each new one, and says the first start's.
EMSCRIPTEN_KEEPALIVE const char* pw_web_notice(double now_ms) {
    static std::string shown;
    shown = host::notices().shown(static_cast<std::uint64_t>(now_ms * 1000.0));
    return shown.c_str();
}

EMSCRIPTEN_KEEPALIVE double pw_web_notice_next(double now_ms) {
    const auto now = static_cast<std::uint64_t>(now_ms * 1000.0);
    const std::uint64_t next = host::notices().next_change(now);
    return next == UINT64_MAX ? -1 : static_cast<double>(next > now ? next - now : 0) / 1000.0;
}

EMSCRIPTEN_KEEPALIVE void pw_web_notices_start(int first_start) {
    host::notices().on_news([] { pw_js_notice_news(); });
    if (first_start != 0) host::say(host::kFirstStartNotice);
}

// Where the picture goes on a page of w x h device pixels: out[0..4] = factor, x, y, w, h.
EMSCRIPTEN_KEEPALIVE void pw_web_place(int w, int h, int* out) {
    const host::Placement p = host::place_picture(w, h, s().config().view);
    out[0] = p.factor;
    out[1] = p.dest.x;
    out[2] = p.dest.y;
    out[3] = p.dest.w;
    out[4] = p.dest.h;
}

// Timed keys in the replay scripts' words, fired on the page's own clock; the number of bad lines.
EMSCRIPTEN_KEEPALIVE int pw_web_play(const char* text) {
    host::WebHost* h = s().host();
    if (h == nullptr || text == nullptr) return -1;
    host::Script sc = host::parse_script(std::string_view(text), "script");
    if (sc.errors.empty()) h->play(std::move(sc.events));
    return static_cast<int>(sc.errors.size());
}

// A recording's text as a link's fragment (what follows "#rec="); and a link's fragment watched
// once the program has started (before its main: the page's first game is that watch). 1 when
// the fragment holds a recording.
EMSCRIPTEN_KEEPALIVE const char* pw_web_share(const char* recording) {
    static std::string fragment;
    fragment = recording != nullptr ? host::recording_to_fragment(recording) : "";
    return fragment.c_str();
}

EMSCRIPTEN_KEEPALIVE int pw_web_watch_link(const char* fragment) {
    return fragment != nullptr && s().watch_link(fragment) ? 1 : 0;
}

// The folder the game's own files are in, and whether a file of that folder is kept by the page.
EMSCRIPTEN_KEEPALIVE const char* pw_web_saved_folder() {
    static std::string folder;
    folder = s().saved_folder();
    return folder.c_str();
}

EMSCRIPTEN_KEEPALIVE int pw_web_kept(const char* name) { return name != nullptr && host::WebSession::kept(name) ? 1 : 0; }

// A kept file the browser would not keep, and the browser's words for why: said over the picture.
EMSCRIPTEN_KEEPALIVE void pw_web_not_kept(const char* name, const char* why) {
    if (name != nullptr && why != nullptr) host::say(host::WebSession::not_kept_notice(name, why));
}

// A table this tab has known; and this tab's table ranked into the one kept now, as n bytes at
// the pointer given back (pw_web_table_merged_size's n).
EMSCRIPTEN_KEEPALIVE void pw_web_table_known(const std::uint8_t* table, int n) { s().know_table(bytes(table, n)); }

EMSCRIPTEN_KEEPALIVE const std::uint8_t* pw_web_table_merge(const std::uint8_t* mine, int n, const std::uint8_t* kept, int k) {
    g_merged = s().merge_table(bytes(mine, n), bytes(kept, k));
    return g_merged.data();
}

EMSCRIPTEN_KEEPALIVE int pw_web_table_merged_size() { return static_cast<int>(g_merged.size()); }

}  // extern "C"
