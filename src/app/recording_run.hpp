// A game in the window kept as a recording (--record FILE, or the setting record = on), and a
// recording watched in the window (--watch FILE): what the entry point needs around run_window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/recorder.hpp"
#include "host/script.hpp"

namespace app {

inline constexpr int kMaxRecordings = 9999;

// The number of a name the game gives its recordings, recording-0001.txt to recording-9999.txt;
// nothing for any other name.
std::optional<int> recording_number(const std::string& name);

// record = on: the next recording in dir, numbered after the newest one there, made with O_EXCL
// so that two games started together never share one (the second takes the number after).
// False with what to tell the player when none can be made (the folder full, or not writable).
bool take_recording_name(const std::filesystem::path& dir, host::RecordingFile& file, std::int64_t start_time,
                         const std::string& version, const std::optional<std::string>& table, std::string& why);

// What the picture says when take_recording_name refused: the full folder, or why not saved.
std::string recording_refused_notice(const std::string& why);

// Only the newest `keep` of the game's own recordings (plain files named recording-NNNN.txt) stay
// in dir; nothing else there is looked at or taken away.
void keep_newest_recordings(const std::filesystem::path& dir, int keep);

// One of the game's own recordings as a list of them shows it (newest first): when its run
// started, how long it ran, the best score its games reached.
struct KeptRecording {
    std::filesystem::path path;
    int number = 0;
    std::optional<std::int64_t> start_time;  // seconds since 1970, UTC
    std::optional<std::uint64_t> length_us;  // from its end line
    std::optional<std::int64_t> score;       // none: no game was played, or an older recording
    bool plays = false;                      // read and checked without an error
    // "2027-01-03 00:12  3:25  2150", with "-" for what it does not say, "(damaged)" when it
    // does not play.
    std::string summary() const;
};
// The game's own recordings in dir (plain files named recording-NNNN.txt), newest first.
std::vector<KeptRecording> kept_recordings(const std::filesystem::path& dir);

// A recording to watch, read and checked. On a bad one the messages are printed (each naming its
// line) and nothing is returned; warnings are printed and the recording still plays.
std::optional<host::Script> read_recording(const std::string& file, const std::string& version);

// A scratch folder for a watched game's own files, removed when this goes.
class ScratchFolder {
public:
    // False when it cannot be made.
    bool make();
    const std::filesystem::path& path() const { return path_; }
    ~ScratchFolder();

private:
    std::filesystem::path path_;
};

}  // namespace app
