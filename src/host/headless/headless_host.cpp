#include "host/headless/headless_host.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/frame.hpp"
#include "host/png_writer.hpp"

namespace host {

namespace {

// A capture goes only into a plain file (or a new one): a pipe or a device in its place would
// hold the run up for as long as nobody reads it. Empty when the place is fine, else why not.
std::string capture_refused(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return errno == ENXIO ? "not a plain file" : std::strerror(errno);
    struct stat st;
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return plain ? std::string() : "not a plain file";
}

}  // namespace

HeadlessHost::HeadlessHost(std::vector<ScriptEvent> events, std::int64_t max_ticks)
    : player_(std::move(events)), max_ticks_(max_ticks) {}

void HeadlessHost::on_idle_poll(pc::Machine& m) {
    const std::int64_t now = m.ticks();
    if (now > max_ticks_) {
        hit_limit_ = true;
        throw pc::ExitProgram{kTickLimitStatus};
    }
    player_.fire_due(m, [this, &m](const std::string& file) { shot(file, m); });
}

void HeadlessHost::shot(const std::string& file, pc::Machine& m) {
    Frame frame;
    frame.take(m.frame());
    std::string why = capture_refused(file);
    if (!why.empty() || !write_frame_png(file, frame, &why)) failed_shots_.push_back(file + ": " + why);
    if (recorder_ != nullptr) recorder_->shot(m.now_us(), file);
}

RunResult run_headless(HeadlessHost& host, const Program& program, std::int64_t start_time) {
    RunResult r = run_program(host, host.clock(), program, start_time, host.recorder());
    if (host.hit_tick_limit()) r.status = kTickLimitStatus;
    if (host.recorder() != nullptr) host.recorder()->finish(r.end_us, r.status);
    return r;
}

}  // namespace host
