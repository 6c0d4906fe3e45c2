// The host without a window: the virtual clock, key events from a script, captures on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/script.hpp"
#include "host/recorder.hpp"
#include "host/run_program.hpp"
#include "pc/pc.hpp"

namespace host {

inline constexpr int kTickLimitStatus = 124;
inline constexpr std::int64_t kDefaultMaxTicks = 1000000;

class HeadlessHost final : public pc::Host {
public:
    // max_ticks: past this BIOS tick the run is stopped (ExitProgram with kTickLimitStatus).
    HeadlessHost(std::vector<ScriptEvent> events, std::int64_t max_ticks = kDefaultMaxTicks);

    void on_idle_poll(pc::Machine& m) override;

    pc::VirtualClock& clock() { return clock_; }
    // Keeps a recording of the run: its key bytes and its captures (as shot lines).
    void record_to(Recorder* r) { recorder_ = r; }
    Recorder* recorder() const { return recorder_; }
    bool hit_tick_limit() const { return hit_limit_; }
    // Called at every idle poll, before anything else: a page that runs the replay on its one
    // thread lets itself in there now and then. The run's emulated time is not touched.
    void between_polls(std::function<void()> f) { between_ = std::move(f); }
    // Captures that could not be written, as "FILE: reason".
    const std::vector<std::string>& failed_shots() const { return failed_shots_; }

private:
    void shot(const std::string& file, pc::Machine& m);

    pc::VirtualClock clock_;
    ScriptPlayer player_;
    std::int64_t max_ticks_;
    bool hit_limit_ = false;
    std::vector<std::string> failed_shots_;
    Recorder* recorder_ = nullptr;
    std::function<void()> between_;
};

// A whole headless run of program on a machine booted afresh with this host and its clock; the
// machine keeps pointing at both until it is booted again. status is kTickLimitStatus when the
// limit stopped it. A recording the host keeps is finished with the run's end.
RunResult run_headless(HeadlessHost& host, const Program& program, std::int64_t start_time);

}  // namespace host
