// Short notices a host writes over the picture for a few seconds: a screenshot taken, something
// that could not be saved and why, a full recording folder, the options key on a first start.
// They are the host's own, drawn over the blown-up picture like the pause (never in the machine's
// screen, so captures and recordings never see them). Anyone may say one, from any thread; the
// host that shows the picture asks what to show at each moment of its own clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace host {

// How long each notice stands, from the moment it is first shown.
inline constexpr std::uint64_t kNoticeUs = 3'000'000;
// Notices waiting their turn beyond the one shown: older ones go first when more come.
inline constexpr std::size_t kNoticesWaiting = 3;

class Notices {
public:
    // A notice to show after those already waiting; the same text as the last one said (shown or
    // waiting) only stands again from now, it does not queue twice. Then the news callback runs.
    void say(std::string text);
    // The text to show at now_us on the shower's clock (microseconds), "" for nothing; what was
    // shown its time is done with, and the next one starts.
    std::string shown(std::uint64_t now_us);
    // When shown() next gives something else: the shown notice's end, or now when one waits to
    // be shown; UINT64_MAX when nothing is shown or waiting.
    std::uint64_t next_change(std::uint64_t now_us) const;
    // Called on the saying thread after each say (the window pushes an event to wake its loop).
    void on_news(std::function<void()> news);
    void clear();

private:
    struct Shown {
        std::string text;
        std::uint64_t since = 0;
        bool started = false;
    };
    mutable std::mutex m_;
    std::deque<Shown> queue_;  // the first one is shown once started
    std::function<void()> news_;
};

// The program's own notices, which every host shows.
Notices& notices();
inline void say(std::string text) { notices().say(std::move(text)); }

// The words of the notices, so that every host says the same.
// "Screenshot pipewell-0003.png"
std::string screenshot_notice(std::string_view file);
// "Screenshot not saved: disk full"; what: "Screenshot", "Table", "Settings", "Recording".
std::string not_saved_notice(std::string_view what, std::string_view why);
// A few words for why a file could not be written, from its errno: "disk full", "no permission",
// "read-only disk", "folder missing"...; an errno without words of its own gives the system's.
std::string short_reason(int err);
// The system's words for a failure as they read inside a notice: "No space left on device" ->
// "no space left on device".
std::string as_reason(std::string system_words);
// The words of a "PATH: reason" past the file's name, as they read inside a notice (the player has
// no use for the path there): "/home/p/.config/pipewell.ini.lock: held by another game" -> "held
// by another game".
std::string reason_words(const std::string& why);
// What the game's message about its high-score table says over the picture: "Table not saved:
// no permission", "Table not saved: not a pipewell table"...; "" for a message about anything else.
std::string table_notice(std::string_view message);

// The game says why its table is not saved on the machine's error stream, once a run, and that
// is read only when the program ends; a host that shows a picture calls poll() at its idle polls
// (on the game's thread) to say each new such message over the picture as it comes.
class TableNotices {
public:
    void poll();

private:
    std::size_t seen_ = 0;  // error messages of this run already looked at
};

inline constexpr const char* kRecordingsFullNotice = "Recording folder full: nothing recorded";
inline constexpr const char* kNoScreenshotNameNotice = "Screenshot not saved: no free name left";
inline constexpr const char* kFirstStartNotice = "F1: options";

}  // namespace host
