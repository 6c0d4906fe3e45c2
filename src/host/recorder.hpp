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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/script.hpp"
#include "pc/pc.hpp"

namespace host {

class Recorder final : public pc::InputLog {
public:
    using Sink = std::function<void(std::string_view)>;
    // start_time: what the machine's time() answers at boot; version: this program's own. The
    // sink gets each whole line (with its "\n"); without one the lines are only kept in text().
    Recorder(std::int64_t start_time, const std::string& version, Sink sink = {});

    void key_byte(std::uint64_t us, std::uint8_t byte, std::uint8_t ch) override;
    void quit(std::uint64_t us) override;
    // The player saved the screen at emulated moment us as `file` (a name, not a path: a replay
    // writes its captures where it runs). Call it on the game thread, at an idle poll.
    void shot(std::uint64_t us, const std::string& file);
    // The run is over at emulated moment us with this exit status: the end line. Nothing more
    // is taken after it.
    void finish(std::uint64_t us, int status);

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
};

}  // namespace host
