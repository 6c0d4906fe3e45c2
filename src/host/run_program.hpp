// One way to run the program, whatever it runs on: boot the machine with this host and clock,
// run the program to its end, catch the way out, take the text screen. Hosts differ only in
// their clock, their input and what they do with the result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/pc.hpp"

namespace host {

// The game's main, or anything that runs on the machine as a DOS program did.
using Program = std::function<int()>;

struct RunResult {
    int status = 0;    // the program's exit status, or the status its way out carried
    std::string text;  // the text screen, code page 437 bytes
    std::vector<pc::TextSpan> errors;  // the parts of it written as error messages
    std::uint64_t end_us = 0;  // the emulated moment the run ended, microseconds since boot
};

// The machine keeps pointing at host and clock until it is booted again. Anything the program
// throws other than its way out goes on to the caller.
// log, if given, hears of every key byte and quit request the machine takes in (a recording).
RunResult run_program(pc::Host& host, pc::Clock& clock, const Program& program, std::int64_t start_time,
                      pc::InputLog* log = nullptr);

}  // namespace host
