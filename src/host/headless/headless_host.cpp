#include "host/headless/headless_host.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/frame.hpp"
#include "host/png_writer.hpp"
#include "pc/disk.hpp"

namespace host {

namespace {

// A capture goes only into a plain file or a new one: a pipe or a device in its place would hold
// the run up for as long as nobody reads it, and a link would write the picture wherever it
// points. Empty when the place is fine, else why not.
std::string capture_refused(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "a link, not followed";
    return S_ISREG(st.st_mode) ? std::string() : "not a plain file";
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
    // Written beside and renamed into place: the name itself is replaced, never what it might
    // have been made to point at meanwhile, and no half picture is ever left.
    bool taken = false;
    if (why.empty()) {
        const std::vector<std::uint8_t> png = encode_indexed_png(frame.pixels.data(), pc::kScreenW, pc::kScreenH, frame.dac.data());
        taken = pc::disk::replace_contents(file, png.data(), png.size(), &why);
    }
    if (!taken) failed_shots_.push_back(file + ": " + why);
    if (recorder_ != nullptr) recorder_->shot(m.now_us(), file);
}

RunResult run_headless(HeadlessHost& host, const Program& program, std::int64_t start_time) {
    RunResult r = run_program(host, host.clock(), program, start_time, host.recorder());
    if (host.hit_tick_limit()) r.status = kTickLimitStatus;
    if (host.recorder() != nullptr) host.recorder()->finish(r.end_us, r.status);
    return r;
}

}  // namespace host
