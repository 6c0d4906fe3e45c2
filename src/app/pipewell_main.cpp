// pipewell: the game in a window, with the player's remembered choices and this run's options.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <vector>
#include <string>

#include "app/command_line.hpp"
#include "app/ini_document.hpp"
#include "app/launch.hpp"
#include "app/recording_run.hpp"
#include "game/game.hpp"
#include "host/notice.hpp"
#include "host/options/menu.hpp"
#include "host/text_out.hpp"
#include "well/board.hpp"
#include "host/sdl/window_host.hpp"
#include "pc/paths.hpp"
#include "os/process.hpp"

#include <filesystem>
#include <optional>

#ifndef PW_VERSION
#define PW_VERSION "unknown"
#endif

namespace {

// Whether the run played a game (a level's frames), and the best score its games reached: read
// on the game's thread, where the game keeps its score.
std::atomic<bool> g_played{false};
std::atomic<std::int64_t> g_best{0};

void note_frame() { g_played.store(true); }
// A new game starts with the last one's score still in place: the best of them is kept.
void note_game() {
    if (g_played.load()) g_best.store(std::max<std::int64_t>(g_best.load(), pw::score));
}
std::int64_t best_score() { return std::max<std::int64_t>(g_best.load(), pw::score); }

}  // namespace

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
    // A player's folder that can keep nothing is said once, here; F12 says it again.
    if (const pc::SaveFolderState saves = pc::save_folder_state(); saves.trouble != pc::SaveTrouble::none && !cl.watch)
        std::fprintf(stderr, "pipewell: %s\n", saves.said.c_str());

    app::SettingsFile file(app::settings_path());
    host::WindowConfig config = app::window_config(file.settings(), cl);
    host::WindowRun run;

    // Watching: the recording's own start, keys and table, in a folder of its own; the player's
    // own screenshots (F12) still go to the player's folder.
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
        // Named, not made: a watch that saves no screenshot leaves the player's folder alone.
        run.shots_to = pc::saved_folder(pc::FileLayout::Player, pc::FileEnv::of_process());
        pc::set_saved_folder(cl.watch_dir ? *cl.watch_dir : os::utf8_of(scratch.path()));
        std::string why;
        if (!host::place_start_table(*watched, why)) {
            std::fprintf(stderr, "pipewell: %s\n", why.c_str());
            return app::kUsageStatus;
        }
        if (!why.empty()) std::fprintf(stderr, "pipewell: %s\n", why.c_str());
        player.emplace(std::move(watched->events));
        run.watch = &*player;
        run.start_time = watched->start_time.value_or(0);
        config.watching = true;
    }

    // Recording: made once the window is open, so that a run that cannot start touches no file.
    host::RecordingFile recording;
    const bool record_all = !cl.record && file.settings().record && !cl.watch;
    std::optional<std::string> record_folder;
    if (record_all) record_folder = pc::save_folder();
    if (cl.record || record_all) {
        run.start_time = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        run.open_recording = [&](std::string& why) -> host::Recorder* {
            const std::optional<std::string> table = host::read_start_table();
            if (cl.record) {
                if (!recording.open(*cl.record, host::RecordingFile::Make::replace, *run.start_time, PW_VERSION, table, why)) return nullptr;
            } else {
                // record = on: every game in the player's data folder, numbered after the newest.
                std::string full;
                if (!record_folder || !app::take_recording_name(*record_folder, recording, *run.start_time, PW_VERSION, table, full)) {
                    std::fprintf(stderr, "pipewell: %s\n", full.empty() ? "this game is not recorded: no data folder" : full.c_str());
                    // And on the picture, where the player is looking.
                    host::say(app::recording_refused_notice(full));
                    return nullptr;
                }
            }
            recording.recorder()->set_score([] { return g_played.load() ? std::optional<std::int64_t>(best_score()) : std::nullopt; });
            return recording.recorder();
        };
        pw::frame_hook = &note_frame;
        pw::game_hook = &note_game;
    }
    host::RunResult result;
    run.result = &result;
    // The options screen's Recordings page: the kept recordings, newest first.
    std::vector<app::KeptRecording> kept;
    if (!cl.watch) {
        if (const auto folder = pc::saved_folder(pc::FileLayout::Player, pc::FileEnv::of_process())) kept = app::kept_recordings(*folder);
        // Every one kept, up to as many as are to be kept (a folder may hold more from before).
        const auto listed = static_cast<std::size_t>(std::max(0, file.settings().keep_recordings));
        for (std::size_t i = 0; i < kept.size() && i < listed; ++i)
            config.recordings.push_back(kept[i].summary());
    }

    // Where the settings could not be kept, and why; a settings file with no place at all says
    // what is missing instead of an empty path.
    // Each reason said once, however often the window tries again; the keeper's thread and this
    // one both say.
    std::mutex unkept_m;
    app::UnkeptSaying unkept;
    const auto say_unkept = [&](const std::string& why) {
        {
            const std::lock_guard<std::mutex> lock(unkept_m);
            if (!unkept.failed(why)) return;
        }
        const std::string where = os::utf8_of(app::settings_path());
        if (where.empty()) std::fprintf(stderr, "pipewell: cannot keep the settings: %s\n", why.c_str());
        else std::fprintf(stderr, "pipewell: cannot keep the settings in %s: %s\n", app::printable(where).c_str(), why.c_str());
    };
    host::WindowEnd end;
    run.first_start = !file.existed();
    // What the player changes while playing is kept at once, so a game that ends badly keeps it
    // too; what the command line asked for this run alone is never written.
    host::WindowConfig last = config;
    // Not saved, the change is handed on again with the next: what it changed since `last` is
    // still there to keep.
    config.keep = [&](const host::WindowConfig& now, std::string& why) {
        const app::Settings next = app::keep_options(file.settings(), last, now);
        if (!file.save(next, why)) {
            say_unkept(why);
            return false;
        }
        {
            const std::lock_guard<std::mutex> lock(unkept_m);
            unkept.saved();
        }
        last = now;
        return true;
    };
    const int status = host::run_window(&pw::main, config, &end, run);
    if (recording.recorder() != nullptr) {
        std::string why;
        if (!recording.close(why)) {
            std::fprintf(stderr, "pipewell: cannot record: %s\n", why.c_str());
        } else if (record_all && !g_played.load()) {
            // A run in which no game was played is not worth a place among the kept ones.
            std::error_code ec;
            std::filesystem::remove(recording.path(), ec);
        } else {
            std::fprintf(stderr, "pipewell: recorded in %s\n", host::printable(os::utf8_of(recording.path())).c_str());
            if (record_all) app::keep_newest_recordings(*record_folder, file.settings().keep_recordings);
        }
    }
    // A watch that never began (no display), or that the player stopped, has no end to set
    // against the recording's.
    if (watched && end.opened && !end.closed) {
        const std::string elsewhere = host::ended_elsewhere(*watched, result.end_us, result.status, "watch");
        if (!elsewhere.empty()) std::fprintf(stderr, "pipewell: %s\n", elsewhere.c_str());
    }
    if (end.opened) {
        std::string why;
        if (!file.save(app::keep_changes(file.settings(), end), why))
            say_unkept(why);
    }
    // A recording chosen on the Recordings page is watched by the program started afresh on it.
    if (end.watch && *end.watch >= 0 && static_cast<std::size_t>(*end.watch) < kept.size()) {
        const std::string path = kept[static_cast<std::size_t>(*end.watch)].path.string();
        std::vector<std::string> args{argv[0], "--watch", path};
        if (cl.data_dir) args.insert(args.begin() + 1, {"--data-dir", *cl.data_dir});
        std::vector<char*> av;
        for (std::string& a : args) av.push_back(a.data());
        av.push_back(nullptr);
        ::execv("/proc/self/exe", av.data());
        ::execvp(argv[0], av.data());
        std::fprintf(stderr, "pipewell: cannot start watching %s: %s\n", host::printable(path).c_str(), std::strerror(errno));
    }
    return status;
}
