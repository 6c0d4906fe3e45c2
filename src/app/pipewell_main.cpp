// pipewell: the game in a window, with the player's remembered choices and this run's options.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.hpp"
#include "app/ini_document.hpp"
#include "app/launch.hpp"
#include "app/recording_run.hpp"
#include "game/game.hpp"
#include "host/sdl/window_host.hpp"
#include "pc/paths.hpp"
#include "os/process.hpp"

#include <filesystem>
#include <optional>

#ifndef PW_VERSION
#define PW_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    os::start_program(argc, argv);
    const app::CommandLine cl = app::parse_command_line(argc, argv);
    switch (cl.action) {
    case app::CommandLine::Action::Error:
        std::fprintf(stderr, "pipewell: %s\n%s", cl.error.c_str(), app::usage_line().c_str());
        return app::kUsageStatus;
    case app::CommandLine::Action::Help:
        std::fputs(app::help_text().c_str(), stdout);
        return 0;
    case app::CommandLine::Action::Version:
        std::printf("pipewell %s\n", PW_VERSION);
        return 0;
    case app::CommandLine::Action::Play:
        break;
    }
    pc::set_file_layout(pc::FileLayout::Player);
    // The file layer looks for the game's data files there first.
    if (cl.data_dir) os::set_env("PIPEWELL_DATA_DIR", *cl.data_dir);

    app::SettingsFile file(app::settings_path());
    host::WindowConfig config = app::window_config(file.settings(), cl);
    host::WindowRun run;

    // Watching: the recording's own start, keys and table, in a folder of its own.
    std::optional<host::Script> watched;
    std::optional<host::ScriptPlayer> player;
    app::ScratchFolder scratch;
    if (cl.watch) {
        watched = app::read_recording(*cl.watch, PW_VERSION);
        if (!watched) return app::kUsageStatus;
        if (!cl.watch_dir && !scratch.make()) {
            std::fprintf(stderr, "pipewell: cannot make a scratch folder for the watched game\n");
            return 1;
        }
        pc::set_saved_folder(cl.watch_dir ? *cl.watch_dir : os::utf8_of(scratch.path()));
        player.emplace(std::move(watched->events));
        run.watch = &*player;
        run.start_time = watched->start_time.value_or(0);
        config.watching = true;
    }

    // Recording: the file is made before the window opens, so a place that cannot take it is
    // said at once.
    app::RecordingFile recording;
    std::optional<std::filesystem::path> record_to;
    if (cl.record) {
        record_to = *cl.record;
    } else if (file.settings().record && !cl.watch) {
        // record = on: every game in the player's data folder, under the next free number.
        if (const auto folder = pc::save_folder()) record_to = app::next_recording_path(*folder);
        if (!record_to) std::fprintf(stderr, "pipewell: record = on, but there is no free recording name in the data folder\n");
    }
    if (record_to) {
        run.start_time = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        std::string why;
        if (!recording.open(*record_to, *run.start_time, PW_VERSION, why)) {
            std::fprintf(stderr, "pipewell: cannot record: %s\n", why.c_str());
            return app::kUsageStatus;
        }
        run.recorder = recording.recorder();
    }

    host::WindowEnd end;
    // What the player changes while playing is kept at once, so a game that ends badly keeps it
    // too; what the command line asked for this run alone is never written.
    host::WindowConfig last = config;
    config.keep = [&](const host::WindowConfig& now) {
        const app::Settings next = app::keep_options(file.settings(), last, now);
        last = now;
        std::string why;
        if (!file.save(next, why))
            std::fprintf(stderr, "pipewell: cannot keep the settings in %s: %s\n",
                         app::printable(os::utf8_of(app::settings_path())).c_str(), why.c_str());
    };
    const int status = host::run_window(&pw::main, config, &end, run);
    if (record_to) {
        std::string why;
        if (recording.close(why))
            std::fprintf(stderr, "pipewell: recorded in %s\n", os::utf8_of(*record_to).c_str());
        else
            std::fprintf(stderr, "pipewell: cannot record: %s\n", why.c_str());
    }
    if (end.opened) {
        std::string why;
        if (!file.save(app::keep_changes(file.settings(), end), why))
            std::fprintf(stderr, "pipewell: cannot keep the settings in %s: %s\n",
                         app::printable(os::utf8_of(app::settings_path())).c_str(), why.c_str());
    }
    return status;
}
