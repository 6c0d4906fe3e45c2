// The window program's command line: every option and every bad value, as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.hpp"

namespace {

using app::CommandLine;
using Action = CommandLine::Action;

// Lays the arguments out as main receives them: the program's name first, then the strings, then a
// null pointer that argc does not count. {"--size", "640x480"} gives argc 3 and four pointers.
// Taking args by value gives the parser writable characters of its own.
CommandLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), "pipewell");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so the name has to be inserted before this loop:
    // a later insertion could move the strings and leave the pointers dangling.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return app::parse_command_line(static_cast<int>(args.size()), argv.data());
}

// Each row states the whole result, not only the choice its option makes. An empty optional means
// the option was not given, so a row also fails when one option sets another's value.
TEST(CommandLine, EachOptionGivesItsChoice) {
    const struct {
        std::vector<std::string> args;
        Action action;
        // Three answers are possible here: --fullscreen gives true, --window gives false, and
        // neither leaves it empty, which differs from false when the optionals are compared.
        std::optional<bool> fullscreen;
        std::optional<host::Size> size;
        std::optional<host::ScaleMode> scale;
        std::optional<bool> aspect;
        std::optional<std::string> data_dir;
        std::optional<bool> pause;
    } cases[] = {
        {{}, Action::Play, {}, {}, {}, {}, {}, {}},
        {{"--help"}, Action::Help, {}, {}, {}, {}, {}, {}},
        {{"-h"}, Action::Help, {}, {}, {}, {}, {}, {}},
        {{"--version"}, Action::Version, {}, {}, {}, {}, {}, {}},
        {{"--vers"}, Action::Version, {}, {}, {}, {}, {}, {}},
        {{"-V"}, Action::Version, {}, {}, {}, {}, {}, {}},
        {{"--fulls"}, Action::Play, true, {}, {}, {}, {}, {}},
        {{"--fullscreen"}, Action::Play, true, {}, {}, {}, {}, {}},
        {{"--window"}, Action::Play, false, {}, {}, {}, {}, {}},
        {{"--fullscreen", "--window"}, Action::Play, false, {}, {}, {}, {}, {}},  // the last one counts
        {{"--size", "640x480"}, Action::Play, {}, host::Size{640, 480}, {}, {}, {}, {}},
        {{"--size=1280X960"}, Action::Play, {}, host::Size{1280, 960}, {}, {}, {}, {}},
        {{"--size", "8192x8192"}, Action::Play, {}, host::Size{8192, 8192}, {}, {}, {}, {}},  // the most it takes
        {{"--scale", "sharp"}, Action::Play, {}, {}, host::ScaleMode::Sharp, {}, {}, {}},
        {{"--scale=nearest"}, Action::Play, {}, {}, host::ScaleMode::Nearest, {}, {}, {}},
        {{"--scale", "integer"}, Action::Play, {}, {}, host::ScaleMode::Integer, {}, {}, {}},
        {{"--no-aspect"}, Action::Play, {}, {}, {}, false, {}, {}},
        {{"--data-dir", "/"}, Action::Play, {}, {}, {}, {}, "/", {}},
        {{"--data-dir=."}, Action::Play, {}, {}, {}, {}, ".", {}},
        {{"--no-pause-on-focus-loss"}, Action::Play, {}, {}, {}, {}, {}, false},
        {{"--fullscreen", "--scale", "integer", "--no-aspect", "--size", "320x240"}, Action::Play, true,
         host::Size{320, 240}, host::ScaleMode::Integer, false, {}, {}},
    };
    for (const auto& c : cases) {
        // The arguments are joined into one line for the trace, because a row may hold none at all
        // and the first one alone would not tell the --size rows apart.
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.action, c.action);
        EXPECT_EQ(cl.error, "");
        EXPECT_EQ(cl.fullscreen, c.fullscreen);
        EXPECT_EQ(cl.size, c.size);
        EXPECT_EQ(cl.scale, c.scale);
        EXPECT_EQ(cl.aspect, c.aspect);
        EXPECT_EQ(cl.data_dir, c.data_dir);
        EXPECT_EQ(cl.pause_on_focus_loss, c.pause);
    }
}

// The messages are compared word for word. An unknown option is quoted without its value
// (--bogus=3 is named as '--bogus'), while a refused size is quoted whole. The last row shows that
// a bad option after --help still makes the run an error.
TEST(CommandLine, BadOptionsAndValuesAreNamedInOneLine) {
    const struct {
        // Every row needs at least one argument, since the trace below takes the first of them and
        // front() on an empty vector is undefined.
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=3"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--size"}, "option --size needs a value"},
        {{"--scale"}, "option --scale needs a value"},
        {{"--data-dir"}, "option --data-dir needs a value"},
        {{"--size", "960"}, "--size needs WIDTHxHEIGHT in pixels, each at most 8192, like 960x720, not '960'"},
        {{"--size", "0x720"}, "--size needs WIDTHxHEIGHT in pixels, each at most 8192, like 960x720, not '0x720'"},
        {{"--size", "-960x720"}, "--size needs WIDTHxHEIGHT in pixels, each at most 8192, like 960x720, not '-960x720'"},
        {{"--size", "960x720x3"}, "--size needs WIDTHxHEIGHT in pixels, each at most 8192, like 960x720, not '960x720x3'"},
        {{"--size", "99999x720"}, "--size needs WIDTHxHEIGHT in pixels, each at most 8192, like 960x720, not '99999x720'"},
        {{"--size", "9999999999999x720"}, "--size needs WIDTHxHEIGHT in pixels, each at most 8192, like 960x720, not '9999999999999x720'"},
        {{"--size", "16384x16384"}, "--size needs WIDTHxHEIGHT in pixels, each at most 8192, like 960x720, not '16384x16384'"},
        {{"--size=x"}, "--size needs WIDTHxHEIGHT in pixels, each at most 8192, like 960x720, not 'x'"},
        {{"--scale", "smooth"}, "--scale is sharp, nearest or integer, not 'smooth'"},
        {{"--scale="}, "--scale is sharp, nearest or integer, not ''"},
        {{"--data-dir="}, "--data-dir needs a folder"},
        {{"--data-dir", "/no/such/folder"}, "--data-dir: no folder '/no/such/folder'"},
        {{"--data-dir", "/dev/null"}, "--data-dir: no folder '/dev/null'"},
        {{"--fullscreen=yes"}, "option --fullscreen takes no value"},
        {{"--wa", "x"}, "option '--wa' is ambiguous: --watch, --watch-dir"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--window", "score.dat"}, "unexpected argument 'score.dat'"},
        {{"--help", "--bogus"}, "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.action, Action::Error);
        EXPECT_EQ(cl.error, c.error);
        // Checked apart from the text, so that when a message differs from its row the failure
        // also tells whether it broke over several lines.
        EXPECT_EQ(cl.error.find('\n'), std::string::npos);
    }
}

// The option names are looked up together with the form of their value, so "--size WxH" fails if
// the help gives the name but words the value differently.
TEST(CommandLine, TheHelpListsEveryOption) {
    const std::string help = app::help_text();
    // rfind with position 0 can match only at the very start, so a result of 0 means the help
    // begins with the usage line.
    EXPECT_EQ(help.rfind(app::usage_line(), 0), 0u);
    for (const char* opt : {"--help", "--version", "--fullscreen", "--window", "--size WxH", "--scale sharp|nearest|integer",
                            "--no-aspect", "--data-dir DIR", "--no-pause-on-focus-loss", "pipewell.ini"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
    // The game makes no sound, and has no sound files to look for.
    EXPECT_EQ(help.find("sound"), std::string::npos);
}

}  // namespace
