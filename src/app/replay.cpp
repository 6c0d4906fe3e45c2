/*
 * Plays a script against the program without a window and prints the text it leaves, as UTF-8. The
 * order of steps matters: the arguments and the script are read first, then the run enters its
 * folder, places the start table, opens the recording and only then starts the program. Faults
 * before the run and files that could not be written return kUsageStatus; otherwise the program's
 * own status is returned. Messages about the run go to stderr, so stdout holds the program's text
 * alone.
 */
#include "app/replay.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "app/option_reader.hpp"
#include "host/headless/headless_host.hpp"
#include "host/recorder.hpp"
#include "host/text_out.hpp"
#include "host/script.hpp"
#include "host/number.hpp"
#include "pc/pc.hpp"
#include "os/process.hpp"

namespace app {
namespace {

constexpr const char* kUsage =
    "usage: pipewell-replay [--dir DIR] [--time SECONDS] [--max-ticks N] [--record FILE] SCRIPT\n"
    "       pipewell-replay --help | --version\n";

// Returns the status so that a caller can print and leave in one statement.
int usage(const std::string& why) {
    std::fprintf(stderr, "pipewell-replay: %s\n%s", why.c_str(), kUsage);
    return kUsageStatus;
}

// Tells a number too large to parse from a word that is no number, so that each gets its own
// message.
bool all_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

struct Options {
    std::string dir;
    std::optional<std::int64_t> time;  // the script's own start time when not given
    std::int64_t max_ticks = host::kDefaultMaxTicks;
    std::string script;
    std::string record;  // where to keep a recording of the run, if anywhere
};

// The values are places in kOptions, since read_arguments reports an option by its index there;
// both lists must keep the same order.
enum Opt : std::size_t { kDir, kTime, kMaxTicks, kRecord };
constexpr OptionEntry kOptions[] = {{"dir", true}, {"time", true}, {"max-ticks", true}, {"record", true}};

// Empty on success, else the reason for the usage message.
std::string parse_options(const Arguments& a, Options& o) {
    // An option given twice keeps its last value.
    for (const GivenOption& given : a.options) {
        const std::string_view value = given.value;
        switch (static_cast<Opt>(given.which)) {
        case kRecord:
            if (value.empty()) return "--record needs a file";
            o.record = given.value;
            break;
        case kDir:
            if (value.empty()) return "--dir needs a folder";
            o.dir = given.value;
            break;
        case kTime:
        case kMaxTicks: {
            const auto n = host::parse_whole<std::int64_t>(value, 0);
            const bool time = given.which == kTime;
            // Digits that did not parse are taken as too large a time. For --max-ticks the same
            // input falls to the message below.
            if (time && (n ? *n > kLatestStartTime : all_digits(value)))
                return "--time " + given.value + " is later than the machine can count: at most " +
                       std::to_string(kLatestStartTime) + " seconds";
            if (!n) return "option " + given.written + " needs a whole number from 0 up, not '" + given.value + "'";
            if (time)
                o.time = *n;
            else
                o.max_ticks = *n;
            break;
        }
        }
    }
    if (a.operands.size() > 1) return "only one SCRIPT, please";
    if (a.operands.empty()) return "no SCRIPT given";
    o.script = a.operands.front();
    return {};
}

}  // namespace

int replay_main(int argc, char** argv, const host::Program& program, const char* version,
                const std::function<void()>& between_polls) {
    const Arguments a = read_arguments(argc, argv, kOptions);
    if (!a.error.empty()) return usage(a.error);
    if (a.asked == Arguments::Asked::Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (a.asked == Arguments::Asked::Version) {
        std::printf("pipewell-replay %s\n", version != nullptr ? version : "unknown");
        return 0;
    }
    Options o;
    if (const std::string why = parse_options(a, o); !why.empty()) return usage(why);

    // The script is read where the user stands, before the run moves into DIR.
    const std::string ours = version != nullptr ? version : "";
    host::Script script = host::read_script_file(o.script, o.script, ours);
    if (!script.errors.empty()) {
        for (const std::string& e : script.errors) std::fprintf(stderr, "%s\n", e.c_str());
        return kUsageStatus;
    }
    for (const std::string& w : script.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    // --time wins over the script's own start time, and 0 stands in when neither is there.
    const std::int64_t start_time = o.time ? *o.time : script.start_time.value_or(0);

    // The recording is named where the user stands, like the script, and made once the run's own
    // table is in place, to say what the run started with.
    std::error_code ec;
    // Made absolute now, because a relative path would point into DIR once current_path has
    // changed.
    const std::filesystem::path record = o.record.empty() ? std::filesystem::path() : std::filesystem::absolute(os::path_of(o.record), ec);
    if (!o.dir.empty()) {
        std::filesystem::current_path(os::path_of(o.dir), ec);
        if (ec) {
            std::fprintf(stderr, "pipewell-replay: cannot enter %s: %s\n", host::printable(o.dir).c_str(), ec.message().c_str());
            return kUsageStatus;
        }
    }
    std::string why;
    // On success why may still hold a message, which is printed as a warning while the run goes
    // on.
    if (!host::place_start_table(script, why)) {
        std::fprintf(stderr, "pipewell-replay: %s\n", why.c_str());
        return kUsageStatus;
    }
    if (!why.empty()) std::fprintf(stderr, "pipewell-replay: %s\n", why.c_str());

    // The events are moved out here; ended_elsewhere is still given script after the run, without
    // them.
    host::HeadlessHost host(std::move(script.events), o.max_ticks);
    host.between_polls(between_polls);
    host::RecordingFile recording;
    if (!record.empty()) {
        if (!recording.open(record, host::RecordingFile::Make::replace, start_time, ours, host::read_start_table(), why)) {
            std::fprintf(stderr, "pipewell-replay: cannot write %s\n", why.c_str());
            return kUsageStatus;
        }
        host.record_to(recording.recorder());
    }
    const host::RunResult r = host::run_headless(host, program, start_time);
    // Closed before any output, so when the recording cannot be written that is reported and the
    // run's text is not printed.
    if (!record.empty() && !recording.close(why)) {
        std::fprintf(stderr, "pipewell-replay: cannot write %s\n", why.c_str());
        return kUsageStatus;
    }

    const std::string out = pc::cp437_to_utf8(r.text);
    // Written by length, so a zero byte in the text does not cut it short.
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Flushed before the notes below, so that the text comes ahead of them when both streams go to
    // one place.
    std::fflush(stdout);
    if (host.hit_tick_limit())
        std::fprintf(stderr, "pipewell-replay: stopped past tick %lld\n", static_cast<long long>(o.max_ticks));
    // A recording says where its run ended: a replay that ends elsewhere did not play as it did.
    if (const std::string elsewhere = host::ended_elsewhere(script, r.end_us, r.status, "replay");
        !elsewhere.empty() && !host.hit_tick_limit())
        std::fprintf(stderr, "pipewell-replay: %s\n", elsewhere.c_str());
    // The text is already printed, but a missing screenshot still replaces the program's status.
    if (!host.failed_shots().empty()) {
        for (const std::string& f : host.failed_shots()) std::fprintf(stderr, "pipewell-replay: cannot write %s\n", f.c_str());
        return kUsageStatus;
    }
    return r.status;
}

}  // namespace app
