// The page's session, as the window's loop is the window's: the options kept as a settings file's
// text and applied to the page's host, the games played one after another with a recording of
// each, the recordings watched, the replays run, the table shared with the page's other tabs.
// The page (page/*.js) calls it through the program's exports (page_exports.cpp) and hears from
// it through its library (library.js).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/run_program.hpp"
#include "host/web/picture.hpp"
#include "host/web/web_host.hpp"
#include "host/web/web_options.hpp"
#include "host/window_config.hpp"

namespace host {

// What the program lends the page's session: its game, pipewell-replay's run, and the settings
// file's reader and editor (the window's own, so the page and the window keep the same file).
struct WebPrograms {
    // What the game tells the page as it goes: a level is drawn (playing true) and the next game
    // begins (false); the name entry begins on a row of the table (naming 0 to 9) and ends (-1).
    struct GameEvents {
        std::function<void(bool)> playing;
        std::function<void(int)> naming;
    };
    // The game from a fresh start, as a new load of the program would be, telling what it does.
    std::function<int(GameEvents)> game;
    // pipewell-replay's main on these arguments (its name first); its exit status.
    std::function<int(std::vector<std::string>)> replay;
    // The settings file's text as the options it gives.
    std::function<WindowConfig(const std::string& text)> read_settings;
    // The text with what differs between two moments of the options written in, the rest as it was.
    std::function<std::string(const std::string& text, const WindowConfig& before, const WindowConfig& now)> keep_settings;
    // The table this tab's game wrote ranked into the one kept now (another tab may have kept one
    // since), knowing every table this tab has seen: what its game can have read.
    std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& mine, const std::vector<std::uint8_t>& kept,
                                            const std::vector<std::vector<std::uint8_t>>& known)>
        merge_table;
    std::function<bool(const std::vector<std::uint8_t>&)> is_table;
    std::string version;
};

class WebSession {
public:
    explicit WebSession(WebPrograms programs) : programs_(std::move(programs)) {}

    // The program on the page: games until the page closes, a recording watched first when
    // `watch` names one. Never returns.
    [[noreturn]] void play(std::optional<std::int64_t> start, const std::string& watch);
    // A replay script on the virtual clock, as pipewell-replay runs it, its captures left in
    // /replay for the page; its status.
    int replay(const std::string& script, const std::string& time);

    // The page's side. The host is there while a game runs, null between games.
    WebHost* host() { return host_; }
    WebOptions& options() { return options_; }
    WebPicture& picture() { return picture_; }
    const WindowConfig& config() const { return config_; }
    bool booted() const { return booted_; }
    bool naming() const { return naming_ >= 0; }
    int naming_row() const { return naming_; }
    void set_page_active(bool active);
    void set_touch(bool on);
    void set_fullscreen(bool on);
    // The settings the page kept (a settings file's text), read before a game.
    void read_settings(const std::string& text);
    // After every event the options took: what changed is applied and handed to the page to keep.
    void after_options();
    void restart() { restart_ = true; }
    void watch_next(std::string path, std::string name);
    // A recording from a shared link's fragment (what follows "#rec="), watched next; false when
    // the fragment holds none.
    bool watch_link(std::string_view fragment);

    // The game's own files as the page keeps them: the folder, and which of its names are kept
    // (the game's own files and the last recording).
    std::string saved_folder() const;
    static bool kept(std::string_view name);
    // The notice for a kept file the browser would not keep (its storage full, say), in the
    // window's words for a file it could not write: "Table not saved: quota exceeded".
    static std::string not_kept_notice(std::string_view name, std::string why);
    // A table this tab has known (loaded, kept, heard of from another tab); and the merge.
    void know_table(std::vector<std::uint8_t> bytes) {
        if (programs_.is_table(bytes)) known_tables_.push_back(std::move(bytes));
    }
    std::vector<std::uint8_t> merge_table(const std::vector<std::uint8_t>& mine, const std::vector<std::uint8_t>& kept) const {
        return programs_.merge_table(mine, kept, known_tables_);
    }

private:
    void apply_options();
    void options_kept(bool fullscreen);
    void show_as_is();
    void set_playing(bool on);
    void set_naming(int row);
    RunResult run(WebHost& web, WebClock& clock, std::int64_t start, pc::InputLog* log);
    void play_one(std::optional<std::int64_t> start);
    void watch_one(const std::string& path, const std::string& name);

    WebPrograms programs_;
    WebHost* host_ = nullptr;
    WebPicture picture_;
    WebOptions options_;
    std::vector<std::vector<std::uint8_t>> known_tables_;
    bool booted_ = false;
    bool restart_ = false;
    bool touch_ = false;
    bool fullscreen_ = false;   // what the page is, whatever the settings ask
    bool page_active_ = true;
    bool playing_ = false;
    int naming_ = -1;  // the table's row the name is typed on, -1 outside the name entry
    std::string watch_, watch_name_;  // the recording to watch next, as a path and as the player knows it
    std::string settings_text_;
    WindowConfig config_;
};

// The page's one session, made by the program (web_main.cpp) with what it lends it, and used by
// the page's calls from the first (the page reads its settings before the program's main).
WebSession& page_session();

}  // namespace host
