/*
 * Boots the machine, runs the program and takes its status from the return value or a caught
 * pc::ExitProgram; the screen and end time are read after either.
 */
#include "host/run_program.hpp"

namespace host {

RunResult run_program(pc::Host& host, pc::Clock& clock, const Program& program, std::int64_t start_time,
                      pc::InputLog* log) {
    pc::BootOptions boot;
    boot.start_time = start_time;
    boot.log = log;
    pc::boot(&host, clock, boot);
    RunResult r;
    try {
        r.status = program();
    } catch (const pc::ExitProgram& e) {
        r.status = e.status;
    }
    r.text = pc::text_screen();
    r.errors = pc::text_screen_errors();
    r.end_us = pc::machine().now_us();
    return r;
}

}  // namespace host
