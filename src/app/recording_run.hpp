// A game in the window kept as a recording (--record FILE, or the setting record = on), and a
// recording watched in the window (--watch FILE): what the entry point needs around run_window.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/script.hpp"
#include "host/recorder.hpp"

namespace app {

inline constexpr int kMaxRecordings = 9999;

// recording-0001.txt, recording-0002.txt, ... the first one not yet in dir; nothing when all are.
std::optional<std::filesystem::path> next_recording_path(const std::filesystem::path& dir);

// A recording being written as the game goes: each line is on the disk as soon as it is whole,
// so a game that ends badly still leaves what it had.
class RecordingFile {
public:
    // False with the reason when the file cannot be made.
    bool open(const std::filesystem::path& path, std::int64_t start_time, const std::string& version, std::string& why);
    host::Recorder* recorder() { return recorder_.get(); }
    // After the run: false with the reason when some of it did not reach the disk.
    bool close(std::string& why);
    ~RecordingFile();

private:
    std::FILE* f_ = nullptr;
    bool failed_ = false;
    std::filesystem::path path_;
    std::unique_ptr<host::Recorder> recorder_;
};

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
