// The host without a window: the virtual clock, key events from a script, captures on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/script.hpp"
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
    bool hit_tick_limit() const { return hit_limit_; }
    // Captures that could not be written, as "FILE: reason".
    const std::vector<std::string>& failed_shots() const { return failed_shots_; }

private:
    void fire(const ScriptEvent& e, pc::Machine& m);

    pc::VirtualClock clock_;
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    std::int64_t max_ticks_;
    bool hit_limit_ = false;
    std::vector<std::string> failed_shots_;
};

// A whole headless run of program on a machine booted afresh with this host and its clock; the
// status is kTickLimitStatus when the limit stopped it.
RunResult run_headless(HeadlessHost& host, const Program& program, std::int64_t start_time);

}  // namespace host
