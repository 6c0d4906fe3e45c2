// The replay script and the recordings: any bytes give events in time order or errors that
// each name their file, and every capture stays a plain file name in the run's folder.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "host/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const host::Script s = host::parse_script(in, "s.txt");
    for (const std::string& e : s.errors) {
        if (e.rfind("s.txt:", 0) == 0) continue;
        std::fprintf(stderr, "fuzz_script: an error that names no line: %s\n", e.c_str());
        __builtin_trap();
    }
    // In time order: ticks among the lines given in ticks, microseconds among a recording's.
    std::int64_t last_tick = 0;
    std::uint64_t last_us = 0;
    for (const host::ScriptEvent& e : s.events) {
        if (e.at_us) {
            if (e.us < last_us) __builtin_trap();
            last_us = e.us;
        } else {
            if (e.tick < last_tick || e.tick < 0) __builtin_trap();
            last_tick = e.tick;
        }
        if (e.kind == host::ScriptEvent::Kind::shot &&
            (e.file.empty() || e.file.front() == '.' || e.file.find('/') != std::string::npos))
            __builtin_trap();
    }
    return 0;
}
