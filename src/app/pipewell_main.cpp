// pipewell: the game in a window, with the player's remembered choices and this run's options.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.hpp"
#include "app/ini_document.hpp"
#include "app/launch.hpp"
#include "game/game.hpp"
#include "host/sdl/window_host.hpp"
#include "pc/paths.hpp"

#ifndef PW_VERSION
#define PW_VERSION "unknown"
#endif

int main(int argc, char** argv) {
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
    if (cl.data_dir) setenv("PIPEWELL_DATA_DIR", cl.data_dir->c_str(), 1);

    app::SettingsFile file(app::settings_path());
    host::WindowEnd end;
    host::WindowConfig config = app::window_config(file.settings(), cl);
    // What the player changes while playing is kept at once, so a game that ends badly keeps it
    // too; what the command line asked for this run alone is never written.
    host::WindowConfig last = config;
    config.keep = [&](const host::WindowConfig& now) {
        const app::Settings next = app::keep_options(file.settings(), last, now);
        last = now;
        std::string why;
        if (!file.save(next, why))
            std::fprintf(stderr, "pipewell: cannot keep the settings in %s: %s\n",
                         app::printable(app::settings_path().string()).c_str(), why.c_str());
    };
    const int status = host::run_window(&pw::main, config, &end);
    if (end.opened) {
        std::string why;
        if (!file.save(app::keep_changes(file.settings(), end), why))
            std::fprintf(stderr, "pipewell: cannot keep the settings in %s: %s\n",
                         app::printable(app::settings_path().string()).c_str(), why.c_str());
    }
    return status;
}
