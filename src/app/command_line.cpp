/*
 * Turns pipewell's arguments into one CommandLine value: an action plus an optional for each
 * choice, left empty when its option was not given. The raw arguments go through read_arguments
 * with kOptions as the table, and parse_command_line then converts and checks each value, with
 * small parsers for scale and size. The first problem found ends the parse, and its message comes
 * back as an Error result rather than an exception or output. The usage and help texts are
 * returned as strings, so printing is left to the caller.
 */
#include "app/command_line.hpp"

#include <filesystem>
#include <system_error>
#include <string_view>

#include "app/ini_document.hpp"
#include "app/option_reader.hpp"
#include "host/choices.hpp"
#include "host/number.hpp"
#include "host/window_size.hpp"

namespace app {
namespace {

// The options in the order of their places in kOptions.
enum Opt : std::size_t {
    // Values count up from 0, so kSize is 2 and has to meet the "size" row at kOptions[2]. An
    // option inserted in only one of the two lists would shift every later one onto the wrong
    // case.
    kFullscreen,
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

// The flag is true for options that take a value, such as "size", and false for bare switches such
// as "window".
constexpr OptionEntry kOptions[] = {
    {"fullscreen", false},
    {"window", false},
    {"size", true},
    {"scale", true},
    {"no-aspect", false},
    {"data-dir", true},
    {"no-pause-on-focus-loss", false},
    {"record", true},
    {"watch", true},
    {"watch-dir", true},
};

// Starts from a new CommandLine, so choices gathered before the error are dropped and the caller
// gets only the action and the message.
CommandLine failed(const std::string& why) {
    CommandLine c;
    c.action = CommandLine::Action::Error;
    // What the player typed is shown, its control bytes escaped, in a message of one line.
    c.error = printable(why);
    return c;
}

}  // namespace

// Relies on the settings table holding a "scale" entry under "window", since the lookup result is
// dereferenced at once.
std::optional<host::ScaleMode> scale_from_name(const std::string& name) {
    // The settings file's words for the scale, read as the file reads them.
    const host::Setting& scale = *host::find_setting("window", "scale");
    // Only a word from the list reaches set, which writes into a throwaway Choices from which the
    // mode is then read. Matching is exact, so "Sharp" is not taken for "sharp".
    for (const host::Setting::Word& w : scale.words) {
        if (w.file != name) continue;
        host::Choices c;
        scale.set(c, name);
        return c.view.scale;
    }
    return std::nullopt;
}

// Splits at the first x of either case: "960x720" is cut at index 3 into "960" and "720". "0x720"
// gives nothing because each side must be at least 1.
std::optional<host::Size> size_from_text(const std::string& text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    const auto w = host::parse_whole<int>(std::string_view(text).substr(0, x));
    const auto h = host::parse_whole<int>(std::string_view(text).substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > host::kLargestWindow || *h > host::kLargestWindow) return std::nullopt;
    return host::Size{*w, *h};
}

std::string usage_line() {
    return "usage: pipewell [--fullscreen | --window] [--size WxH] [--scale sharp|nearest|integer] [--no-aspect]\n"
           "                [--data-dir DIR] [--no-pause-on-focus-loss] [--record FILE]\n"
           "                [--watch FILE [--watch-dir DIR]] [--help] [--version]\n";
}

// The 8192 below is plain text while size_from_text tests host::kLargestWindow, so the two have to
// be changed together.
std::string help_text() {
    return usage_line() +
           "\n"
           "Pipe pieces fall into the well: turn and place them so the rising water has a way.\n"
           "\n"
           "  --fullscreen              play on the whole screen\n"
           "  --window                  play in a window (the default)\n"
           "  --size WxH                the window's size in pixels, e.g. 960x720, at most 8192x8192;\n"
           "                            one larger than the desktop opens as the largest 4:3 window\n"
           "                            that fits (the first run picks the largest multiple of\n"
           "                            320x240 that fits the desktop)\n"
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
    const Arguments a = read_arguments(argc, argv, kOptions);
    if (!a.error.empty()) return failed(a.error);
    CommandLine c;
    // Help and Version only set the action. The loop and the checks after it still run, and can
    // return an Error instead.
    if (a.asked == Arguments::Asked::Help) c.action = CommandLine::Action::Help;
    if (a.asked == Arguments::Asked::Version) c.action = CommandLine::Action::Version;
    // Later entries overwrite earlier ones, so --fullscreen followed by --window ends with
    // fullscreen false.
    for (const GivenOption& o : a.options) {
        const char* value = o.value.c_str();
        switch (static_cast<Opt>(o.which)) {
        case kFullscreen: c.fullscreen = true; break;
        case kWindow: c.fullscreen = false; break;
        case kNoAspect: c.aspect = false; break;
        case kNoPause: c.pause_on_focus_loss = false; break;
        case kSize:
            c.size = size_from_text(o.value);
            if (!c.size) return failed("--size needs WIDTHxHEIGHT in pixels, each at most " + std::to_string(host::kLargestWindow) + ", like 960x720, not '" + o.value + "'");
            break;
        case kScale:
            c.scale = scale_from_name(o.value);
            if (!c.scale) return failed("--scale is sharp, nearest or integer, not '" + o.value + "'");
            break;
        case kDataDir:
            if (o.value.empty()) return failed("--data-dir needs a folder");
            // With the error_code overload, a path that cannot be examined counts as no folder
            // instead of throwing.
            if (std::error_code ec; !std::filesystem::is_directory(value, ec))
                return failed("--data-dir: no folder '" + o.value + "'");
            c.data_dir = o.value;
            break;
        case kRecord:
            if (o.value.empty()) return failed("--record needs a file");
            c.record = o.value;
            break;
        case kWatch:
            if (o.value.empty()) return failed("--watch needs a recording");
            c.watch = o.value;
            break;
        case kWatchDir:
            if (std::error_code ec; o.value.empty() || !std::filesystem::is_directory(value, ec))
                return failed("--watch-dir: no folder '" + o.value + "'");
            c.watch_dir = o.value;
            break;
        }
    }
    if (!a.operands.empty()) return failed("unexpected argument '" + a.operands.front() + "'");
    // The pairings are tested after the loop, when all options are known, so --watch-dir may come
    // before --watch.
    if (c.watch && c.record) return failed("--watch and --record do not go together: a watched game is a recording already");
    if (c.watch_dir && !c.watch) return failed("--watch-dir goes with --watch");
    return c;
}

}  // namespace app
