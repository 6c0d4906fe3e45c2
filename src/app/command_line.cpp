/*
 * Turns the program's arguments into one CommandLine, and holds the word and size conversions and
 * the help text that go with it. parse_command_line walks the arguments with getopt_long, filling
 * one optional per choice, so an empty optional means the player did not give that option. The
 * first bad argument ends the walk, and its message travels back in the result, not as an
 * exception or printed text. Rules that concern two options are tested after the walk. getopt
 * keeps its place in process-wide variables, so two parses must not run at the same time.
 */
#include "app/command_line.hpp"

#include <getopt.h>

#include <filesystem>
#include <system_error>
#include <string_view>

#include "app/ini_document.hpp"
#include "host/number.hpp"

namespace app {
namespace {

// The two options with a short form use their letter as value. The long-only ones start at 256,
// above any character, so they cannot collide with a letter or with the ':' and '?' that
// getopt_long returns for errors.
enum Opt : int {
    kHelp = 'h',
    kVersion = 'V',
    kFullscreen = 256,
    kWindow,
    kSize,
    kScale,
    kNoAspect,
    kDataDir,
    kNoPause,
    kRecord,
    kWatch,
    kWatchDir,
};

// With a null flag pointer getopt_long returns the last field, which the switch in
// parse_command_line selects on. The row of zeros ends the table. Unique prefixes are accepted
// too, so a new name can make a shortened form ambiguous.
const option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"fullscreen", no_argument, nullptr, kFullscreen},
    {"window", no_argument, nullptr, kWindow},
    {"size", required_argument, nullptr, kSize},
    {"scale", required_argument, nullptr, kScale},
    {"no-aspect", no_argument, nullptr, kNoAspect},
    {"data-dir", required_argument, nullptr, kDataDir},
    {"no-pause-on-focus-loss", no_argument, nullptr, kNoPause},
    {"record", required_argument, nullptr, kRecord},
    {"watch", required_argument, nullptr, kWatch},
    {"watch-dir", required_argument, nullptr, kWatchDir},
    {nullptr, 0, nullptr, 0},
};

// The option as the player wrote it, without any "=value".
std::string written(const char* arg) {
    std::string s = arg != nullptr ? arg : "";
    // "--size=abc" becomes "--size"; text without '=' stays whole.
    if (const auto eq = s.find('='); eq != std::string::npos) s.resize(eq);
    return s;
}

// Starts from a fresh CommandLine, so choices read before the error are dropped.
CommandLine failed(std::string why) {
    CommandLine c;
    c.action = CommandLine::Action::Error;
    // What the player typed is shown, its control bytes escaped, in a message of one line.
    c.error = printable(why);
    return c;
}

}  // namespace

std::optional<host::ScaleMode> scale_from_name(const std::string& name) {
    if (name == "sharp") return host::ScaleMode::Sharp;
    if (name == "nearest") return host::ScaleMode::Nearest;
    if (name == "integer") return host::ScaleMode::Integer;
    return std::nullopt;
}

// Sharp leaves the switch and shares the final return, which also gives a value outside the enum a
// valid name.
const char* scale_name(host::ScaleMode mode) {
    switch (mode) {
    case host::ScaleMode::Nearest: return "nearest";
    case host::ScaleMode::Integer: return "integer";
    case host::ScaleMode::Sharp: break;
    }
    return "sharp";
}

// Splits at the first x of either case: "960x720" has it at index 3, giving "960" and "720". Any
// further x stays in the height part.
std::optional<host::Size> size_from_text(const std::string& text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    const auto w = host::parse_whole<int>(std::string_view(text).substr(0, x));
    const auto h = host::parse_whole<int>(std::string_view(text).substr(x + 1));
    // Both optionals are tested before either is dereferenced, so the order of these conditions
    // matters.
    if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384) return std::nullopt;
    return host::Size{*w, *h};
}

// Also the head of help_text. Both texts are written by hand, so a change to kOptions has to be
// repeated in them.
std::string usage_line() {
    return "usage: pipewell [--fullscreen | --window] [--size WxH] [--scale sharp|nearest|integer] [--no-aspect]\n"
           "                [--data-dir DIR] [--no-pause-on-focus-loss] [--record FILE]\n"
           "                [--watch FILE [--watch-dir DIR]] [--help] [--version]\n";
}

std::string help_text() {
    return usage_line() +
           "\n"
           "Pipe pieces fall into the well: turn and place them so the rising water has a way.\n"
           "\n"
           "  --fullscreen              play on the whole screen\n"
           "  --window                  play in a window (the default)\n"
           "  --size WxH                the window's size in points, e.g. 960x720 (the first run picks\n"
           "                            the largest multiple of 320x240 that fits the desktop)\n"
           "  --scale sharp|nearest|integer\n"
           "                            sharp: crisp pixels smoothed to fill the window (the default);\n"
           "                            nearest: hard pixels all the way; integer: whole multiples\n"
           "                            only, black around\n"
           "  --no-aspect               square pixels instead of the 4:3 picture of the monitor\n"
           "  --data-dir DIR            read the game's pictures, sprite banks, font and palette\n"
           "                            from DIR\n"
           "  --no-pause-on-focus-loss  keep playing while the window is in the background\n"
           "  --record FILE             keep a recording of the game in FILE, to play it again\n"
           "                            with pipewell-replay or watch it with --watch\n"
           "  --watch FILE              watch a recording: Space pauses, Left/Right or -/+ change\n"
           "                            the speed (x1/4 to x8), Escape stops; your own table is\n"
           "                            never touched\n"
           "  --watch-dir DIR           keep the watched game's table and pictures in DIR\n"
           "                            (else a scratch folder, removed afterwards)\n"
           "  --help                    this list\n"
           "  --version                 the version\n"
           "\n"
           "These options count for one run; the choices kept between runs (and key and gamepad\n"
           "bindings, tap assist) are in $XDG_CONFIG_HOME/pipewell/pipewell.ini\n"
           "(~/.config/pipewell/pipewell.ini by default).\n";
}

CommandLine parse_command_line(int argc, char** argv) {
    CommandLine c;
    opterr = 0;   // the messages are ours, one line each
    optind = 0;   // glibc: start afresh, as a test calls this again and again
    for (;;) {
        // The index getopt will look at next; 0 asks for a restart, which begins at 1.
        const int before = optind == 0 ? 1 : optind;
        // The leading ':' makes a missing value come back as ':' instead of '?', so the two get
        // different messages. glibc moves plain arguments behind the options as it goes.
        const int opt = getopt_long(argc, argv, ":hV", kOptions, nullptr);
        if (opt == -1) break;
        // The argument getopt just looked at, for the messages.
        const std::string name = written(optind - 1 >= before && optind - 1 < argc ? argv[optind - 1] : argv[before]);
        switch (opt) {
        // Parsing goes on after this, so a later bad option still turns the result into an error,
        // and the last of help and version wins.
        case kHelp: c.action = CommandLine::Action::Help; break;
        case kVersion: c.action = CommandLine::Action::Version; break;
        case kFullscreen: c.fullscreen = true; break;
        // Shares its field with --fullscreen, so the later of the two counts.
        case kWindow: c.fullscreen = false; break;
        case kNoAspect: c.aspect = false; break;
        case kNoPause: c.pause_on_focus_loss = false; break;
        case kSize:
            c.size = size_from_text(optarg);
            if (!c.size) return failed("--size needs WIDTHxHEIGHT in points, like 960x720, not '" + std::string(optarg) + "'");
            break;
        case kScale:
            c.scale = scale_from_name(optarg);
            if (!c.scale) return failed("--scale is sharp, nearest or integer, not '" + std::string(optarg) + "'");
            break;
        case kDataDir:
            if (*optarg == '\0') return failed("--data-dir needs a folder");
            // The error_code form reports a failed lookup as false instead of throwing, so an
            // unreadable path gets the same message as an absent one.
            if (std::error_code ec; !std::filesystem::is_directory(optarg, ec))
                return failed("--data-dir: no folder '" + std::string(optarg) + "'");
            c.data_dir = optarg;
            break;
        case kRecord:
            if (*optarg == '\0') return failed("--record needs a file");
            c.record = optarg;
            break;
        case kWatch:
            if (*optarg == '\0') return failed("--watch needs a recording");
            c.watch = optarg;
            break;
        case kWatchDir:
            if (std::error_code ec; *optarg == '\0' || !std::filesystem::is_directory(optarg, ec))
                return failed("--watch-dir: no folder '" + std::string(optarg) + "'");
            c.watch_dir = optarg;
            break;
        case ':': return failed("option " + name + " needs a value");
        default:
            // An unknown long option leaves optopt 0; a short one names its letter.
            if (optopt != 0 && name.rfind("--", 0) == 0) return failed("option " + name + " takes no value");
            if (optopt != 0) return failed("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
            return failed("unknown option '" + name + "'");
        }
    }
    // What is left from optind on is no option; the first such argument is named.
    if (optind < argc) return failed("unexpected argument '" + std::string(argv[optind]) + "'");
    // Tested after the loop so that the order of the options does not matter. These rules hold
    // even when help or version was asked for.
    if (c.watch && c.record) return failed("--watch and --record do not go together: a watched game is a recording already");
    if (c.watch_dir && !c.watch) return failed("--watch-dir goes with --watch");
    return c;
}

}  // namespace app
