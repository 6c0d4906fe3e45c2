// The replay script: any bytes give events in time order or errors that each name their line,
// and every capture stays a plain file name in the run's folder.
#include <cstdint>
#include <sstream>
#include <string>

#include "host/headless/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const host::Script s = host::parse_script(in, "s.txt");
    for (const std::string& e : s.errors)
        if (e.rfind("s.txt:", 0) != 0) __builtin_trap();
    std::int64_t last = 0;
    for (const host::ScriptEvent& e : s.events) {
        if (e.tick < last || e.tick < 0) __builtin_trap();
        last = e.tick;
        if (e.kind == host::ScriptEvent::Kind::shot &&
            (e.file.empty() || e.file.front() == '.' || e.file.find('/') != std::string::npos))
            __builtin_trap();
    }
    return 0;
}
