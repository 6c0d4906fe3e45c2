// A recording of a run as it is played, written as a replay script that plays the run again
// exactly (doc/recordings.md): the start time, every key byte the machine took in with the
// emulated moment it came in, the pictures the player saved, a closed window, and an end line
// with a check over everything before it.
//
// Any host can keep one: boot the machine with BootOptions::log pointing at the recorder, tell it
// of every picture the player saves (shot) and, once the run is over, finish it. Lines go to the
// sink as soon as they are whole, so a run that dies on the way leaves all it had.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/script.hpp"
#include "pc/pc.hpp"

namespace host {

class Recorder final : public pc::InputLog {
public:
    using Sink = std::function<void(std::string_view)>;
    // start_time: what the machine's time() answers at boot; version: this program's own;
    // table: the score table's bytes as the run starts (read_start_table), nothing when there is
    // none. The sink gets each whole line (with its "\n"); without one the lines are only kept
    // in text().
    Recorder(std::int64_t start_time, const std::string& version, const std::optional<std::string>& table, Sink sink = {});

    void key_byte(std::uint64_t us, std::uint8_t byte, std::uint8_t ch) override;
    void quit(std::uint64_t us) override;
    // The player saved the screen at emulated moment us as `file` (a name, not a path: a replay
    // writes its captures where it runs). Call it on the game thread, at an idle poll.
    void shot(std::uint64_t us, const std::string& file);
    // The run is over at emulated moment us with this exit status: the end line. Nothing more
    // is taken after it.
    void finish(std::uint64_t us, int status);
    // Asked at finish for the best score the run's games reached, said before the end line (what
    // a list of recordings shows); nothing when the run played no game.
    void set_score(std::function<std::optional<std::int64_t>()> score) { score_ = std::move(score); }

    bool finished() const { return finished_; }
    const std::string& text() const { return text_; }  // the whole recording so far

private:
    void flush_keys();
    void line(const std::string& l);

    Sink sink_;
    std::string text_;
    RecordingCheck check_;
    bool finished_ = false;
    std::uint64_t keys_us_ = 0;
    std::vector<RawByte> keys_;  // taken in at keys_us_, not yet written
    std::function<std::optional<std::int64_t>()> score_;
};

// The score table as the game will find it when it starts, under this process's file layout:
// its bytes (at most kMaxTableBytes of them), or nothing when there is none to read.
std::optional<std::string> read_start_table();

// Before a replay or a watch: the score table the recording started with put where the game will
// read it (under this process's file layout), so it starts as the recorded game did. False with
// the reason when it cannot be written; true with a warning in why (else empty) when the folder
// holds a table the recording did not start with.
bool place_start_table(const Script& s, std::string& why);

// The one writer of recordings for the programs that keep them in a file: each line is on the
// disk as soon as it is whole, so a run that ends badly still leaves what it had.
class RecordingFile {
public:
    enum class Make { replace, new_only };  // new_only: the name must not exist (O_EXCL)
    // False with the reason (naming the path) when the file cannot be made; errno_out, if
    // given, says why (EEXIST for a name taken meanwhile).
    bool open(const std::filesystem::path& path, Make make, std::int64_t start_time, const std::string& version,
              const std::optional<std::string>& table, std::string& why, int* errno_out = nullptr);
    Recorder* recorder() { return recorder_.get(); }
    // After the run: false with the reason when some of it did not reach the disk.
    bool close(std::string& why);
    const std::filesystem::path& path() const { return path_; }
    ~RecordingFile();

private:
    std::FILE* f_ = nullptr;
    bool failed_ = false;
    std::filesystem::path path_;
    std::unique_ptr<Recorder> recorder_;
};

}  // namespace host
