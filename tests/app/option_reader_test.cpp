// The command line as both programs read it: names and their shorter starts, values, the words
// between, and the faults, each named in one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/option_reader.hpp"

namespace {

using app::Arguments;
using Asked = Arguments::Asked;

// A program's table with the shapes that matter: a name that starts another ("watch",
// "watch-dir"), two options that start alike ("window", "watch"), values and flags.
constexpr app::OptionEntry kTable[] = {
    {"window", false}, {"watch", true}, {"watch-dir", true}, {"size", true}, {"no-aspect", false}};

Arguments read(std::vector<std::string> args) {
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return app::read_arguments(static_cast<int>(args.size()), argv.data(), kTable);
}

// "which:written=value" for each option given, in order.
std::vector<std::string> given(const Arguments& a) {
    std::vector<std::string> out;
    for (const auto& o : a.options) out.push_back(std::to_string(o.which) + ":" + o.written + "=" + o.value);
    return out;
}

TEST(OptionReader, EachShapeOfTheCommandLine) {
    const struct {
        std::vector<std::string> args;
        Asked asked;
        std::vector<std::string> options;
        std::vector<std::string> operands;
    } cases[] = {
        {{}, Asked::Nothing, {}, {}},
        {{"--help"}, Asked::Help, {}, {}},
        {{"--h"}, Asked::Help, {}, {}},
        {{"-h"}, Asked::Help, {}, {}},
        {{"--version"}, Asked::Version, {}, {}},
        {{"--vers"}, Asked::Version, {}, {}},
        {{"-V"}, Asked::Version, {}, {}},
        {{"--help", "--version"}, Asked::Version, {}, {}},  // the last one counts
        {{"-Vh"}, Asked::Help, {}, {}},
        {{"--window"}, Asked::Nothing, {"0:--window="}, {}},
        {{"--win"}, Asked::Nothing, {"0:--win="}, {}},
        {{"--watch", "a.rec"}, Asked::Nothing, {"1:--watch=a.rec"}, {}},  // a whole name wins over a longer one
        {{"--watch=a.rec"}, Asked::Nothing, {"1:--watch=a.rec"}, {}},
        {{"--watch-d", "d"}, Asked::Nothing, {"2:--watch-d=d"}, {}},
        {{"--size", "-5"}, Asked::Nothing, {"3:--size=-5"}, {}},  // a value may start with '-'
        {{"--size="}, Asked::Nothing, {"3:--size="}, {}},
        {{"--size=a=b"}, Asked::Nothing, {"3:--size=a=b"}, {}},
        {{"one", "--no-a", "two"}, Asked::Nothing, {"4:--no-a="}, {"one", "two"}},
        {{"-", "--", "--window", "-h"}, Asked::Nothing, {}, {"-", "--window", "-h"}},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Arguments a = read(c.args);
        EXPECT_EQ(a.error, "");
        EXPECT_EQ(a.asked, c.asked);
        EXPECT_EQ(given(a), c.options);
        EXPECT_EQ(a.operands, c.operands);
    }
}

TEST(OptionReader, FaultsAreNamedInOneLine) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--"}, ""},
        {{"---"}, "unknown option '---'"},
        {{"--="}, "unknown option '--'"},
        {{"-hx"}, "unknown option '-x'"},
        {{"--w"}, "option '--w' is ambiguous: --window, --watch, --watch-dir"},
        {{"--wat", "x"}, "option '--wat' is ambiguous: --watch, --watch-dir"},
        {{"--size"}, "option --size needs a value"},
        {{"--si"}, "option --si needs a value"},
        {{"--window=yes"}, "option --window takes no value"},
        {{"--vers=2"}, "option --vers takes no value"},
        {{"--window", "--bogus", "--help"}, "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const Arguments a = read(c.args);
        EXPECT_EQ(a.error, c.error);
    }
}

}  // namespace
