// Port I/O: the VGA colour registers, the VGA status port and the keyboard data port.
#include "pc/state.hpp"

namespace pc {

namespace {

// Retrace is active for the first millisecond of every 1/70 s, counted on the emulated clock.
bool in_retrace(std::uint64_t us) {
    return (us * kRetraceHz) % 1000000 < 1000 * kRetraceHz;
}

}  // namespace

void outportb(std::uint16_t port, std::uint8_t value) {
    detail::State& s = detail::st();
    switch (port) {
    case kDacWriteIndex:
        s.dac_write_index = value;
        s.dac_write_comp = 0;
        break;
    case 0x3C7:
        s.dac_read_index = value;
        s.dac_read_comp = 0;
        break;
    case kDacData:
        s.dac[s.dac_write_index * 3 + s.dac_write_comp] = static_cast<std::uint8_t>(value & 63);
        if (++s.dac_write_comp == 3) {
            s.dac_write_comp = 0;
            s.dac_write_index = (s.dac_write_index + 1) & 255;
        }
        break;
    default:
        break;  // the interrupt controller, the keyboard controller: nothing to emulate
    }
    detail::deliver();
}

std::uint8_t inportb(std::uint16_t port) {
    detail::State& s = detail::st();
    switch (port) {
    case kVgaStatusPort:
        detail::idle_poll();
        return in_retrace(detail::now_rel()) ? 0x08 : 0x00;
    case kKbdDataPort:
        detail::deliver();
        return s.port60;
    case kDacData: {
        detail::deliver();
        const std::uint8_t v = s.dac[s.dac_read_index * 3 + s.dac_read_comp];
        if (++s.dac_read_comp == 3) {
            s.dac_read_comp = 0;
            s.dac_read_index = (s.dac_read_index + 1) & 255;
        }
        return v;
    }
    default:
        detail::deliver();
        return 0xFF;  // nothing on the bus
    }
}

const std::uint8_t* dac() { return detail::st().dac.data(); }

}  // namespace pc
