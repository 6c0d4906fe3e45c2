/*
 * Turns argv into options, operands and a help or version request in one pass from left to right,
 * stopping at the first fault. Long names are looked up in the caller's table with help and
 * version added, and an option comes back as its index in that table, its value unjudged. What was
 * gathered before a fault is returned with it, so the caller has to check error first.
 */
#include "app/option_reader.hpp"

#include <optional>

namespace app {
namespace {

constexpr std::string_view kHelp = "help";
constexpr std::string_view kVersion = "version";

// What a long name stands for: the program's option (its place), help or version.
struct Meaning {
    std::optional<std::size_t> which;
    Arguments::Asked asked = Arguments::Asked::Nothing;
};

}  // namespace

Arguments read_arguments(int argc, char* const* argv, std::span<const OptionEntry> table) {
    Arguments a;
    const auto fail = [&a](std::string why) {
        a.error = std::move(why);
        return a;
    };
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        // A lone "-" or an empty word is shorter than two characters and so becomes an operand.
        if (options_done || arg.size() < 2 || arg.front() != '-') {
            a.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg[1] != '-') {
            // Short options: only -h and -V, which may go together ("-hV").
            for (const char letter : arg.substr(1)) {
                if (letter == 'h') a.asked = Arguments::Asked::Help;
                else if (letter == 'V') a.asked = Arguments::Asked::Version;
                else return fail("unknown option '-" + std::string(1, letter) + "'");
            }
            continue;
        }
        const auto eq = arg.find('=');
        // In "--size=3" the "=" is at 6, so the name is the 4 characters from 2.
        const std::string_view name = arg.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
        const std::string written = "--" + std::string(name);

        // The whole name first; then the one option it is the start of.
        std::vector<std::pair<std::string_view, Meaning>> known;
        for (std::size_t s = 0; s < table.size(); ++s) known.push_back({table[s].name, Meaning{s, {}}});
        known.push_back({kHelp, Meaning{{}, Arguments::Asked::Help}});
        known.push_back({kVersion, Meaning{{}, Arguments::Asked::Version}});
        std::optional<Meaning> found;
        std::string candidates;
        int starts = 0;
        for (const auto& [full, meaning] : known) {
            // An exact match outweighs the starts counted so far, so a name that also begins a
            // longer one is not ambiguous.
            if (full == name) {
                found = meaning;
                starts = 1;
                break;
            }
            // Without the test for an empty name, "--=x" would count as a start of every known
            // name.
            if (!name.empty() && full.substr(0, name.size()) == name) {
                found = meaning;
                candidates += (starts++ == 0 ? "--" : ", --") + std::string(full);
            }
        }
        if (starts == 0) return fail("unknown option '" + written + "'");
        if (starts > 1) return fail("option '" + written + "' is ambiguous: " + candidates);

        const bool takes_value = found->which && table[*found->which].takes_value;
        if (!takes_value) {
            if (eq != std::string_view::npos) return fail("option " + written + " takes no value");
            if (found->which) a.options.push_back({*found->which, written, {}});
            else a.asked = found->asked;
            continue;
        }
        std::string value;
        if (eq != std::string_view::npos) {
            value = std::string(arg.substr(eq + 1));
        } else {
            if (i + 1 >= argc || argv[i + 1] == nullptr) return fail("option " + written + " needs a value");
            // The next word is taken as it is, even one that begins with "-": "--dir --time" gives
            // dir the value "--time".
            value = argv[++i];
        }
        a.options.push_back({*found->which, written, std::move(value)});
    }
    return a;
}

}  // namespace app
