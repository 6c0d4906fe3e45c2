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
#include "host/headless/script.hpp"
#include "host/number.hpp"
#include "os/files.hpp"
#include "pc/pc.hpp"
#include "os/process.hpp"

namespace app {
namespace {

constexpr const char* kUsage =
    "usage: pipewell-replay [--dir DIR] [--time SECONDS] [--max-ticks N] [--record FILE] SCRIPT\n"
    "       pipewell-replay --help | --version\n";

int usage(const std::string& why) {
    std::fprintf(stderr, "pipewell-replay: %s\n%s", why.c_str(), kUsage);
    return kUsageStatus;
}

bool all_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

struct Options {
    std::string dir;
    std::optional<std::int64_t> time;  // the script's own start time when not given
    std::int64_t max_ticks = host::kDefaultMaxTicks;
    std::string script;
    std::string record;  // where to keep a recording of the run, if anywhere
};

enum Opt : std::size_t { kDir, kTime, kMaxTicks, kRecord };
constexpr OptionSpec kOptions[] = {{"dir", true}, {"time", true}, {"max-ticks", true}, {"record", true}};

// Empty on success, else the reason for the usage message.
std::string parse_options(const Arguments& a, Options& o) {
    for (const GivenOption& given : a.options) {
        const std::string_view value = given.value;
        switch (static_cast<Opt>(given.spec)) {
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
            const bool time = given.spec == kTime;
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

int replay_main(int argc, char** argv, const host::Program& program, const char* version) {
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
    std::ifstream in(os::path_of(o.script));
    if (!in) {
        std::fprintf(stderr, "pipewell-replay: cannot read %s: %s\n", o.script.c_str(), std::strerror(errno));
        return kUsageStatus;
    }
    host::Script script = host::parse_script(in, o.script, version != nullptr ? version : "");
    if (in.bad()) {
        std::fprintf(stderr, "pipewell-replay: cannot read %s\n", o.script.c_str());
        return kUsageStatus;
    }
    if (!script.errors.empty()) {
        for (const std::string& e : script.errors) std::fprintf(stderr, "%s\n", e.c_str());
        return kUsageStatus;
    }
    for (const std::string& w : script.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    if (script.start_time && *script.start_time > kLatestStartTime)
        return usage("the start time of " + o.script + " is later than the machine can count");
    const std::int64_t start_time = o.time ? *o.time : script.start_time.value_or(0);
    const std::optional<std::uint64_t> end_us = script.end_us;
    const std::optional<int> end_status = script.end_status;

    // The recording is opened where the user stands, like the script, and written as the run goes.
    std::FILE* record = nullptr;
    if (!o.record.empty()) {
        std::string why;
        record = os::open_for_writing(o.record, &why);
        if (record == nullptr) {
            std::fprintf(stderr, "pipewell-replay: cannot write %s\n", why.c_str());
            return kUsageStatus;
        }
    }
    if (!o.dir.empty()) {
        std::error_code ec;
        std::filesystem::current_path(os::path_of(o.dir), ec);
        if (ec) {
            std::fprintf(stderr, "pipewell-replay: cannot enter %s: %s\n", o.dir.c_str(), ec.message().c_str());
            if (record != nullptr) std::fclose(record);
            return kUsageStatus;
        }
    }

    host::HeadlessHost host(std::move(script.events), o.max_ticks);
    bool record_failed = false;
    std::optional<host::Recorder> recorder;
    if (record != nullptr) {
        recorder.emplace(start_time, version != nullptr ? version : "", [record, &record_failed](std::string_view line) {
            if (std::fwrite(line.data(), 1, line.size(), record) != line.size() || std::fflush(record) != 0) record_failed = true;
        });
        host.record_to(&*recorder);
    }
    const host::RunResult r = host::run_headless(host, program, start_time);
    if (record != nullptr && (std::fclose(record) != 0 || record_failed)) {
        std::fprintf(stderr, "pipewell-replay: cannot write %s\n", o.record.c_str());
        return kUsageStatus;
    }

    const std::string out = pc::cp437_to_utf8(r.text);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    if (host.hit_tick_limit())
        std::fprintf(stderr, "pipewell-replay: stopped past tick %lld\n", static_cast<long long>(o.max_ticks));
    // A recording says where its run ended: a replay that ends elsewhere did not play as it did.
    if (end_us && end_status && !host.hit_tick_limit() && (r.end_us != *end_us || r.status != *end_status))
        std::fprintf(stderr, "pipewell-replay: warning: the recording ended at %lluus with status %d, this replay at %lluus with status %d\n",
                     static_cast<unsigned long long>(*end_us), *end_status, static_cast<unsigned long long>(r.end_us), r.status);
    if (!host.failed_shots().empty()) {
        for (const std::string& f : host.failed_shots()) std::fprintf(stderr, "pipewell-replay: cannot write %s\n", f.c_str());
        return kUsageStatus;
    }
    return r.status;
}

}  // namespace app
