#include "host/run_program.hpp"

namespace host {

RunResult run_program(pc::Host& host, pc::Clock& clock, const Program& program, std::int64_t start_time) {
    pc::BootOptions boot;
    boot.start_time = start_time;
    pc::boot(&host, clock, boot);
    RunResult r;
    try {
        r.status = program();
    } catch (const pc::ExitProgram& e) {
        r.status = e.status;
    }
    r.text = pc::text_screen();
    return r;
}

}  // namespace host
