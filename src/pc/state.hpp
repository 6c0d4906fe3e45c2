// The machine's own registers and memories, shared by the files of the emulated PC only.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.hpp"

namespace pc::detail {

inline constexpr std::size_t kLowBytes = 0x500;  // vectors and BIOS data area, 0000:0000-04FF

// BIOS data area, as linear addresses of low memory.
inline constexpr std::uint32_t kBdaShiftFlags = 0x417;
inline constexpr std::uint32_t kBdaKbdHead = 0x41A;
inline constexpr std::uint32_t kBdaKbdTail = 0x41C;
inline constexpr std::uint16_t kRingFirst = 0x1E;  // ring words at 0040:001E .. 0040:003C
inline constexpr std::uint16_t kRingEnd = 0x3E;
inline constexpr std::uint32_t kBdaVideoMode = 0x449;
inline constexpr std::uint32_t kBdaColumns = 0x44A;
inline constexpr std::uint32_t kBdaTickCount = 0x46C;
inline constexpr std::uint32_t kBdaKbdStart = 0x480;
inline constexpr std::uint32_t kBdaKbdStop = 0x482;

// Shift flag bits of 0040:0017.
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;

struct State {
    Host* host = nullptr;
    VirtualClock fallback_clock;          // so that calls before the first boot are harmless
    Clock* clock = &fallback_clock;
    std::unique_ptr<VirtualClock> test_clock;
    BootOptions opt;
    std::uint64_t boot_us = 0;            // clock reading at boot: emulated time counts from here

    std::uint8_t mode = 3;

    std::array<std::uint8_t, 768> dac{};
    unsigned dac_write_index = 0, dac_write_comp = 0;
    unsigned dac_read_index = 0, dac_read_comp = 0;

    std::array<isr_t, 256> vectors{};
    std::array<std::uint8_t, kLowBytes> low{};
    bool interrupts = true;
    bool in_handler = false;
    std::uint64_t ticks_delivered = 0;
    std::uint64_t next_tick_us = 0;       // tick_start_us(ticks_delivered + 1): when the next is due
    std::uint32_t boot_tick_count = 0;

    std::mutex key_mutex;                 // guards pending_keys and pending_head
    // Key bytes on their way, oldest at pending_head; emptied whenever the last is taken, so it
    // never grows past what was typed ahead at once.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> pending_keys;
    std::size_t pending_head = 0;
    // How many bytes pending_keys holds, readable without the lock: a poll point with no key
    // waiting takes no lock at all.
    std::atomic<std::size_t> pending_count{0};
    std::uint64_t next_key_us = 0;        // emulated time at which the wire can carry the next byte

    std::uint8_t port60 = 0;
    std::uint8_t port60_ch = 0;           // the layout character that came with the latched byte
    bool key_prefix = false;              // 0xE0/0xE1 seen: the next byte is a grey key
    std::atomic<bool> quit_requested{false};
    void (*quit_handler)() = nullptr;
    InputLog* log = nullptr;

    int getch_pending = -1;               // scan code of an extended key, for the next getch
    std::uint32_t rand_next = 1;
    std::string text;
    std::vector<TextSpan> error_text;     // the parts of text written as error messages
    std::size_t heap_used = 0;
    std::uint32_t boot_count = 0;
};

// The one machine, set up before anything runs (constant-initialised where the library allows,
// so no order of start-up can find it unmade) and reached at every poll point without a call.
extern State g_state;
inline State& st() { return g_state; }

std::uint64_t now_rel();                  // emulated microseconds since boot
void deliver();                           // a poll point: due ticks and queued key bytes
void idle_poll();                         // rest a slice, let the host in, quit, deliver
void after_rest();                        // the part of an idle poll after its rest
void before_nap();                        // the host hears that the machine may sleep now
// A wait rests differently from a poll the program looks at: inside a wait nothing can change
// before the next tick or key byte is due, or the wait's own end `until` (emulated time since
// boot), so a clock that sleeps may sleep through to the first of them in one nap.
inline constexpr std::uint64_t kNoEnd = UINT64_MAX;
inline constexpr std::uint64_t kLongNapUs = 2000;  // a nearer event gets an ordinary slice
std::uint64_t next_event_us(std::uint64_t until);
void idle_wait(std::uint64_t until);
std::uint64_t next_retrace_us(std::uint64_t us);  // the first retrace to start after `us`

// Low memory: what lies past its end reads as 0 and takes no writes (a word wholly or not at
// all); a word is two bytes, the low one first.
inline std::uint8_t low_byte(std::uint32_t linear) { return linear < kLowBytes ? st().low[linear] : 0; }
inline void set_low_byte(std::uint32_t linear, std::uint8_t v) {
    if (linear < kLowBytes) st().low[linear] = v;
}
inline std::uint16_t low_word(std::uint32_t linear) {
    if (linear + 1 >= kLowBytes) return 0;
    return static_cast<std::uint16_t>(st().low[linear] | (st().low[linear + 1] << 8));
}
inline void set_low_word(std::uint32_t linear, std::uint16_t v) {
    if (linear + 1 >= kLowBytes) return;
    st().low[linear] = static_cast<std::uint8_t>(v & 0xFF);
    st().low[linear + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Keyboard: the key code a make of `scan` yields with the given shift flags (0: none).
std::uint16_t key_code(std::uint8_t scan, bool grey, std::uint8_t flags, std::uint8_t ch);

// The type-ahead ring.
std::uint16_t ring_next(std::uint16_t p);
bool ring_empty();
std::uint16_t ring_peek();                // 0 when empty
std::uint16_t ring_take();                // 0 when empty

}  // namespace pc::detail
