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

#include "host/headless/headless_host.hpp"
#include "host/headless/script.hpp"
#include "host/number.hpp"
#include "pc/pc.hpp"

namespace app {
namespace {

constexpr const char* kUsage =
    "usage: pipewell-replay [--dir DIR] [--time SECONDS] [--max-ticks N] SCRIPT\n"
    "       pipewell-replay --help | --version\n";

int usage(const std::string& why) {
    std::fprintf(stderr, "pipewell-replay: %s\n%s", why.c_str(), kUsage);
    return kUsageStatus;
}

bool all_digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

struct Options {
    std::string dir;
    std::int64_t time = 0;
    std::int64_t max_ticks = host::kDefaultMaxTicks;
    std::string script;
};

// Empty on success, else the reason for the usage message.
std::string parse_options(int argc, char** argv, Options& o) {
    bool have_script = false;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!options_done && arg == "--") {
            options_done = true;
            continue;
        }
        if (!options_done && arg.size() > 1 && arg.front() == '-') {
            std::string_view name = arg;
            std::optional<std::string_view> value;
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
            if (name != "--dir" && name != "--time" && name != "--max-ticks")
                return "unknown option '" + std::string(name) + "'";
            if (!value) {
                if (i + 1 >= argc) return "option " + std::string(name) + " needs a value";
                value = argv[++i];
            }
            if (name == "--dir") {
                if (value->empty()) return "--dir needs a folder";
                o.dir = std::string(*value);
            } else {
                const auto n = host::parse_whole<std::int64_t>(*value, 0);
                if (name == "--time" && (n ? *n > kLatestStartTime : all_digits(*value)))
                    return "--time " + std::string(*value) + " is later than the machine can count: at most " +
                           std::to_string(kLatestStartTime) + " seconds";
                if (!n) return "option " + std::string(name) + " needs a whole number from 0 up, not '" + std::string(*value) + "'";
                (name == "--time" ? o.time : o.max_ticks) = *n;
            }
            continue;
        }
        if (have_script) return "only one SCRIPT, please";
        o.script = std::string(arg);
        have_script = true;
    }
    if (!have_script) return "no SCRIPT given";
    return {};
}

}  // namespace

int replay_main(int argc, char** argv, const host::Program& program) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options o;
    if (const std::string why = parse_options(argc, argv, o); !why.empty()) return usage(why);

    // The script is read where the user stands, before the run moves into DIR.
    std::ifstream in(o.script);
    if (!in) {
        std::fprintf(stderr, "pipewell-replay: cannot read %s: %s\n", o.script.c_str(), std::strerror(errno));
        return kUsageStatus;
    }
    host::Script script = host::parse_script(in, o.script);
    if (in.bad()) {
        std::fprintf(stderr, "pipewell-replay: cannot read %s\n", o.script.c_str());
        return kUsageStatus;
    }
    if (!script.errors.empty()) {
        for (const std::string& e : script.errors) std::fprintf(stderr, "%s\n", e.c_str());
        return kUsageStatus;
    }
    if (!o.dir.empty()) {
        std::error_code ec;
        std::filesystem::current_path(o.dir, ec);
        if (ec) {
            std::fprintf(stderr, "pipewell-replay: cannot enter %s: %s\n", o.dir.c_str(), ec.message().c_str());
            return kUsageStatus;
        }
    }

    host::HeadlessHost host(std::move(script.events), o.max_ticks);
    const host::RunResult r = host::run_headless(host, program, o.time);

    const std::string out = pc::cp437_to_utf8(r.text);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    if (host.hit_tick_limit())
        std::fprintf(stderr, "pipewell-replay: stopped past tick %lld\n", static_cast<long long>(o.max_ticks));
    if (!host.failed_shots().empty()) {
        for (const std::string& f : host.failed_shots()) std::fprintf(stderr, "pipewell-replay: cannot write %s\n", f.c_str());
        return kUsageStatus;
    }
    return r.status;
}

}  // namespace app
