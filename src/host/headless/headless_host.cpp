/*
 * Drives a program through its idle polls, with no window. Each poll runs the caller's hook,
 * checks the tick limit, then lets the script player act, which calls back for pictures. The limit
 * flag outlives the run, so run_headless can turn it into the status.
 */
#include "host/headless/headless_host.hpp"

#include <utility>

#include "host/frame.hpp"
#include "host/png_writer.hpp"
#include "host/screenshot.hpp"

namespace host {

HeadlessHost::HeadlessHost(std::vector<ScriptEvent> events, std::int64_t max_ticks)
    : player_(std::move(events)), max_ticks_(max_ticks) {}

void HeadlessHost::on_idle_poll(pc::Machine& m) {
    if (between_) between_();
    const std::int64_t now = m.ticks();
    // The limit tick itself still counts: with a limit of 100, a poll at tick 100 fires its events
    // and one at 101 throws before firing.
    if (now > max_ticks_) {
        hit_limit_ = true;
        throw pc::ExitProgram{kTickLimitStatus};
    }
    player_.fire_due(m, [this, &m](const std::string& file) { shot(file, m); });
}

void HeadlessHost::shot(const std::string& file, pc::Machine& m) {
    Frame frame;
    frame.take(m.frame());
    // A name the script gives: never through a link, never into a pipe, whole or not at all.
    const std::vector<std::uint8_t> png = encode_indexed_png(frame.pixels.data(), pc::kScreenW, pc::kScreenH, frame.dac.data());
    std::string why;
    const bool taken = write_plain_file(file, png.data(), png.size(), &why);
    if (!taken) failed_shots_.push_back(why);
    // The recording gets the shot even when writing the file failed.
    if (recorder_ != nullptr) recorder_->shot(m.now_us(), file);
}

RunResult run_headless(HeadlessHost& host, const Program& program, std::int64_t start_time) {
    RunResult r = run_program(host, host.clock(), program, start_time, host.recorder());
    // Set before finish, so the recording ends with the status the caller gets.
    if (host.hit_tick_limit()) r.status = kTickLimitStatus;
    if (host.recorder() != nullptr) host.recorder()->finish(r.end_us, r.status);
    return r;
}

}  // namespace host
