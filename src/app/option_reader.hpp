// The command line as both programs read it: a long option by its whole name or by any shorter
// start of it that names one option only ("--vers", "--fulls"); its value after "=" or as the
// next word; "--" ending the options; the other words kept in order; and --help (-h) and
// --version (-V) known to every program alike.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct OptionEntry {
    std::string_view name;  // "size" for --size
    bool takes_value = false;
};

struct GivenOption {
    std::size_t which = 0;  // its place in the program's table
    std::string written;   // as the person wrote it, without any "=value": "--si"
    std::string value;     // for an option that takes one
};

struct Arguments {
    enum class Asked { Nothing, Help, Version };
    Asked asked = Asked::Nothing;        // the last of --help and --version given counts
    std::vector<GivenOption> options;    // in the order given
    std::vector<std::string> operands;   // the words that are no options, in order
    std::string error;                   // the first fault, in one line; empty when none
};

Arguments read_arguments(int argc, char* const* argv, std::span<const OptionEntry> table);

}  // namespace app
