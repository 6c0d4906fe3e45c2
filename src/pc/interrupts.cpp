// The vector table, the interrupt flag, the BIOS's own timer and keyboard handlers, low memory.
#include "pc/state.hpp"

namespace pc {

namespace {

// The count is 32 bits kept as two words, low word first. The carry must cross them: 0x0001FFFF
// becomes 0x00020000.
void bios_timer() {
    const std::uint32_t count = detail::low_word(detail::kBdaTickCount) |
                                (static_cast<std::uint32_t>(detail::low_word(detail::kBdaTickCount + 2)) << 16);
    const std::uint32_t next = count + 1;
    detail::set_low_word(detail::kBdaTickCount, static_cast<std::uint16_t>(next & 0xFFFF));
    detail::set_low_word(detail::kBdaTickCount + 2, static_cast<std::uint16_t>(next >> 16));
}

void ring_put(std::uint16_t code) {
    const std::uint16_t head = detail::low_word(detail::kBdaKbdHead);
    const std::uint16_t tail = detail::low_word(detail::kBdaKbdTail);
    const std::uint16_t next = detail::ring_next(tail);
    // Equal head and tail mean empty, so one slot stays unused to tell a full ring from an empty
    // one.
    if (next == head) return;  // full: the key is lost (a real BIOS beeps)
    detail::set_low_word(0x400u + tail, code);
    detail::set_low_word(detail::kBdaKbdTail, next);
}

std::uint8_t shift_bit(std::uint8_t scan, bool grey) {
    switch (scan) {
    case 0x2A: return grey ? 0 : detail::kLeftShift;   // E0 2A is the keyboard's fake shift
    case 0x36: return grey ? 0 : detail::kRightShift;
    case 0x1D: return detail::kCtrl;
    case 0x38: return detail::kAlt;
    default: return 0;
    }
}

// Asked apart from shift_bit, whose 0 also stands for the fake shift: that byte changes no flag
// but must still be kept from key_code.
bool is_shift_key(std::uint8_t scan) { return scan == 0x2A || scan == 0x36 || scan == 0x1D || scan == 0x38; }

// Takes one byte per call, so a prefix is remembered in key_prefix for the next. E0 then 35 sets
// grey, and with no host character key_code gives 0x352F, the keypad slash.
void bios_keyboard() {
    detail::State& s = detail::st();
    const std::uint8_t byte = s.port60;
    if (byte == 0xE0 || byte == 0xE1) {
        s.key_prefix = true;
        return;
    }
    const bool grey = s.key_prefix;
    s.key_prefix = false;
    const bool release = (byte & 0x80) != 0;
    const auto scan = static_cast<std::uint8_t>(byte & 0x7F);
    std::uint8_t flags = detail::low_byte(detail::kBdaShiftFlags);
    if (is_shift_key(scan)) {
        const std::uint8_t bit = shift_bit(scan, grey);
        // Left and right Ctrl share one bit, as do both Alts, so releasing either clears it.
        flags = release ? static_cast<std::uint8_t>(flags & ~bit) : static_cast<std::uint8_t>(flags | bit);
        detail::set_low_byte(detail::kBdaShiftFlags, flags);
        return;
    }
    if (release) return;
    const std::uint16_t code = detail::key_code(scan, grey, flags, s.port60_ch);
    if (code != 0) ring_put(code);
}

}  // namespace

namespace detail {

// Steps one word on and wraps to the first slot. An offset below the ring is also brought back to
// its start.
std::uint16_t ring_next(std::uint16_t p) {
    const auto next = static_cast<std::uint16_t>(p + 2);
    return next >= kRingEnd || next < kRingFirst ? kRingFirst : next;
}

bool ring_empty() { return low_word(kBdaKbdHead) == low_word(kBdaKbdTail); }

std::uint16_t ring_peek() {
    if (ring_empty()) return 0;
    return low_word(0x400u + low_word(kBdaKbdHead));
}

// Takes the oldest key by moving the head only; the word itself stays in memory.
std::uint16_t ring_take() {
    if (ring_empty()) return 0;
    const std::uint16_t head = low_word(kBdaKbdHead);
    const std::uint16_t code = low_word(0x400u + head);
    set_low_word(kBdaKbdHead, ring_next(head));
    return code;
}

}  // namespace detail

isr_t bios_isr08() { return &bios_timer; }
isr_t bios_isr09() { return &bios_keyboard; }

isr_t getvect(int vector) {
    detail::deliver();
    if (vector < 0 || vector > 255) return nullptr;
    return detail::st().vectors[static_cast<std::size_t>(vector)];
}

// The handler is stored before deliver runs, so an interrupt delivered here already finds the new
// one.
void setvect(int vector, isr_t handler) {
    if (vector >= 0 && vector <= 255) detail::st().vectors[static_cast<std::size_t>(vector)] = handler;
    detail::deliver();
}

void disable() { detail::st().interrupts = false; }

// The flag must be set before deliver, which would otherwise run with interrupts still off.
// disable has no such call.
void enable() {
    detail::st().interrupts = true;
    detail::deliver();
}

std::uint16_t far_word::get() const {
    // Real-mode addressing: 0x0040:0x001A gives 0x400 + 0x1A = 0x41A. Widening seg first keeps the
    // product from being cut to 16 bits.
    return detail::low_word(static_cast<std::uint32_t>(seg) * 16u + off);
}

void far_word::set(std::uint16_t v) const {
    detail::set_low_word(static_cast<std::uint32_t>(seg) * 16u + off, v);
}

}  // namespace pc
