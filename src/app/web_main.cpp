// pipewell in a browser page: the same game on the same emulated PC, on the page's one thread.
//
// The page (pipewell.js with the page's scripts, index.html) starts this program with its arguments:
//   (none) or --time SECONDS            play; data from $PIPEWELL_DATA_DIR (/data), the game's own
//                                       files in $XDG_DATA_HOME/pipewell, kept by the page
//   --replay SCRIPT [--time SECONDS]    a replay script on the virtual clock, as pipewell-replay
//                                       runs it, its captures left in /replay for the page
//   --watch RECORDING                   a recording played at the page's pace, then play
// The page's session (host/web/session.hpp) does the rest; this lends it the game and the app's
// settings file and replay.
#include <emscripten.h>

#include <cstdio>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/launch.hpp"
#include "app/replay.hpp"
#include "app/settings.hpp"
#include "app/table_merge.hpp"
#include "game/game.hpp"
#include "scores/scores.hpp"
#include "host/number.hpp"
#include "host/web/session.hpp"

extern "C" void pw_js_ended(const char* utf8_text, int status);

#ifndef PW_VERSION
#define PW_VERSION ""
#endif

namespace {

host::WebPrograms::GameEvents g_events;  // the session's, while a game runs

int game(host::WebPrograms::GameEvents events) {
    g_events = std::move(events);
    pw::reset_everything();  // another go starts as a fresh load of the program would
    pw::frame_hook = [] { g_events.playing(true); };
    pw::game_hook = [] { g_events.playing(false); };
    pw::name_hook = [](pw::sint row) { g_events.naming(row); };
    return pw::main();
}

// A replay runs on the virtual clock as fast as it can: at an idle poll every few frames of the
// page's time it lets the page have its thread, so the page never stands frozen while a long
// script plays.
void let_the_page_in() {
    constexpr double kEveryMs = 50;
    static double last = 0;
    if (emscripten_get_now() - last < kEveryMs) return;
    emscripten_sleep(0);
    last = emscripten_get_now();
}

int replay(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return app::replay_main(static_cast<int>(argv.size()), argv.data(), &pw::main, nullptr, &let_the_page_in);
}

app::Settings settings_of(const std::string& text) {
    std::vector<std::string> warnings;
    return app::parse_settings(text, warnings);
}

host::WindowConfig read_settings(const std::string& text) { return app::window_config(settings_of(text), app::CommandLine{}); }

std::string keep_settings(const std::string& text, const host::WindowConfig& before, const host::WindowConfig& now) {
    const app::Settings s = settings_of(text);
    return app::edit_settings(text, s, app::keep_options(s, before, now));
}

std::optional<std::string> option(const std::vector<std::string_view>& args, std::string_view name) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return std::string(args[i + 1]);
    return std::nullopt;
}

}  // namespace

host::WebSession& host::page_session() {
    static WebSession session({&game, &replay, &read_settings, &keep_settings, &app::merge_tables, &app::is_table, PW_VERSION});
    return session;
}

// The declared defaults as a first settings file gives them: what the page holds until it has kept
// settings of its own.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pw_web_default_settings() {
    static const std::string text = app::format_settings(app::Settings{});
    return text.c_str();
}

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const std::optional<std::string> time = option(args, "--time");
    if (const auto script = option(args, "--replay")) return host::page_session().replay(*script, time.value_or("0"));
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
    host::page_session().play(start, option(args, "--watch").value_or(""));
}
