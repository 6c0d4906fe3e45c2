// Boot, the poll points and the delivery of interrupts.
#include <algorithm>
#include <cstring>

#include "pc/state.hpp"

namespace pc {
namespace detail {

// Where the standard library can build its strings and vectors at compile time the compiler is
// held to that; elsewhere (the browser's library, and clang before 15 with GCC's library, as the
// fuzzers and the lint build; mingw-w64, whose std::mutex has no constant initialiser) it is made
// before main like any global, and nothing runs before main that could reach it.
#if defined(__cpp_lib_constexpr_string) && defined(__cpp_lib_constexpr_vector) && \
    !(defined(__clang__) && __clang_major__ < 15) && !defined(__MINGW32__)
constinit State g_state;
#else
State g_state;
#endif

// A clock that reads earlier than boot_us gives 0, since the unsigned subtraction would otherwise
// wrap to a huge time.
std::uint64_t now_rel() {
    State& s = st();
    const std::uint64_t now = s.clock->now_us();
    return now > s.boot_us ? now - s.boot_us : 0;
}

namespace {

// A handler runs with interrupts off and the in-handler flag set, as the processor would have it;
// the flag keeps the handler's own poll points from delivering nested interrupts.
class HandlerScope {
public:
    HandlerScope() : saved_(st().interrupts) {
        st().interrupts = false;
        st().in_handler = true;
    }
    // Runs on a throw as well, so an ExitProgram leaving a handler still clears the flag. Whatever
    // the handler did to the interrupt flag is overwritten by the saved value.
    ~HandlerScope() {
        st().in_handler = false;
        st().interrupts = saved_;
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
private:
    bool saved_;
};

void run_vector(int v) {
    const isr_t handler = st().vectors[static_cast<std::size_t>(v)];
    HandlerScope scope;
    if (handler != nullptr) handler();
}

void handle_quit() {
    State& s = st();
    // The in-handler test comes first so that a request seen inside a handler stays set for a
    // later poll; exchange then takes it exactly once.
    if (s.in_handler || !s.quit_requested.exchange(false)) return;
    if (s.quit_handler != nullptr) s.quit_handler();
    // A quit handler must end the program; one that comes back ends it here.
    throw ExitProgram{1};
}

}  // namespace

void deliver() {
    State& s = st();
    // A keyboard sends its bytes one at a time down a slow wire, about a millisecond apart: even
    // a press and a release sent together reach the program as two interrupts with the program
    // running in between, long enough for a peek and a read of the key.
    while (s.interrupts && !s.in_handler) {
        const std::uint64_t now = now_rel();
        if (now >= s.next_tick_us) {
            ++s.ticks_delivered;
            s.next_tick_us = tick_start_us(s.ticks_delivered + 1);
            run_vector(8);
            continue;
        }
        if (s.pending_count.load(std::memory_order_acquire) == 0 || now < s.next_key_us) return;
        std::pair<std::uint8_t, std::uint8_t> key;
        {
            std::lock_guard<std::mutex> lock(s.key_mutex);
            if (s.pending_head == s.pending_keys.size()) return;
            key = s.pending_keys[s.pending_head++];
            if (s.pending_head == s.pending_keys.size()) {
                s.pending_keys.clear();
                s.pending_head = 0;
            }
            s.pending_count.store(s.pending_keys.size() - s.pending_head, std::memory_order_release);
        }
        s.next_key_us = now + kKeyByteGapUs;
        s.port60 = key.first;
        s.port60_ch = key.second;
        run_vector(9);
    }
}

void idle_poll() {
    State& s = st();
    const std::uint64_t due = next_event_us(kNoEnd);
    // due counts from boot but the clock from its own zero, so boot_us is added, capped at
    // UINT64_MAX where the sum would wrap into the past.
    s.clock->rest_poll(kPollSliceUs, due > UINT64_MAX - s.boot_us ? UINT64_MAX : s.boot_us + due);
    after_rest();
}

void before_nap() {
    State& s = st();
    if (s.host != nullptr) s.host->before_nap(machine());
}

void after_rest() {
    State& s = st();
    // The host goes first so that a byte it pushes can be delivered in this same poll.
    if (s.host != nullptr) s.host->on_idle_poll(machine());
    handle_quit();
    deliver();
}

std::uint64_t next_event_us(std::uint64_t until) {
    State& s = st();
    if (s.host != nullptr) {
        // What the host hands in, it hands in at an idle poll: seen even while nothing is delivered.
        const std::uint64_t input = s.host->next_input_us();
        if (input != UINT64_MAX) until = std::min(until, std::max(input, now_rel()));
    }
    if (!s.interrupts || s.in_handler) return until;  // nothing is delivered: only the end counts
    until = std::min(until, s.next_tick_us);
    if (s.pending_count.load(std::memory_order_acquire) != 0) until = std::min(until, std::max(s.next_key_us, now_rel()));
    return until;
}

void idle_wait(std::uint64_t until) {
    State& s = st();
    const std::uint64_t due = next_event_us(until);
    // An event that is near or overdue gets one ordinary slice. Either way a single call may
    // return before `until`.
    if (due < now_rel() + kLongNapUs) {
        idle_poll();
        return;
    }
    // PacedClock::rest_idle can sleep without calling before_nap itself, so the host is told here.
    before_nap();
    const std::uint64_t at = due > UINT64_MAX - s.boot_us ? UINT64_MAX : s.boot_us + due;
    s.clock->rest_idle(kPollSliceUs, at);
    after_rest();
}

}  // namespace detail

using detail::st;

void boot(Host* host, Clock& clock, const BootOptions& opt) {
    detail::State& s = st();
    s.host = host;
    s.clock = &clock;
    s.opt = opt;
    s.boot_us = clock.now_us();

    std::memset(detail::video_memory, 0, kVideoBytes);
    s.mode = 3;
    s.dac.fill(0);
    s.dac_write_index = s.dac_write_comp = 0;
    s.dac_read_index = s.dac_read_comp = 0;

    s.vectors.fill(nullptr);
    s.vectors[8] = bios_isr08();
    s.vectors[9] = bios_isr09();
    s.low.fill(0);
    detail::set_low_word(detail::kBdaKbdHead, detail::kRingFirst);
    detail::set_low_word(detail::kBdaKbdTail, detail::kRingFirst);
    detail::set_low_word(detail::kBdaKbdStart, detail::kRingFirst);
    detail::set_low_word(detail::kBdaKbdStop, detail::kRingEnd);
    detail::set_low_byte(detail::kBdaVideoMode, 3);
    detail::set_low_word(detail::kBdaColumns, 80);
    s.interrupts = true;
    s.in_handler = false;
    s.ticks_delivered = 0;
    s.next_tick_us = tick_start_us(1);
    s.boot_tick_count = 0;

    {
        std::lock_guard<std::mutex> lock(s.key_mutex);
        s.pending_keys.clear();
        s.pending_head = 0;
        s.pending_count.store(0, std::memory_order_release);
    }
    s.next_key_us = 0;
    s.port60 = 0;
    s.port60_ch = 0;
    s.key_prefix = false;
    s.quit_requested = false;
    s.quit_handler = nullptr;
    s.log = opt.log;

    s.getch_pending = -1;
    s.rand_next = 1;
    s.text.clear();
    s.error_text.clear();
    s.heap_used = 0;
    ++s.boot_count;
}

void boot_for_test(std::int64_t start_time) {
    detail::State& s = st();
    auto fresh = std::make_unique<VirtualClock>();
    BootOptions opt;
    opt.start_time = start_time;
    boot(nullptr, *fresh, opt);
    // Moving the pointer leaves the clock at the address boot() stored, and the previous test
    // clock is destroyed only once nothing points to it.
    s.test_clock = std::move(fresh);
}

Machine& machine() {
    static Machine m;
    return m;
}

void Machine::push_key_byte(std::uint8_t byte, std::uint8_t ch) {
    detail::State& s = st();
    if (s.log != nullptr) s.log->key_byte(detail::now_rel(), byte, ch);
    std::lock_guard<std::mutex> lock(s.key_mutex);
    s.pending_keys.emplace_back(byte, ch);
    s.pending_count.store(s.pending_keys.size() - s.pending_head, std::memory_order_release);
}

std::size_t Machine::pending_key_bytes() const {
    return st().pending_count.load(std::memory_order_acquire);
}

void Machine::request_quit() {
    detail::State& s = st();
    // Repeated requests are logged once until a poll takes the pending one.
    if (s.log != nullptr && !s.quit_requested) s.log->quit(detail::now_rel());
    s.quit_requested = true;
}

FrameView Machine::frame() const {
    const detail::State& s = st();
    return FrameView{detail::video_memory, s.dac.data(), s.mode == 0x13};
}

std::int32_t Machine::ticks() const {
    // Joins two words of low memory, so 0x0005 with 0x0001 above it gives 65541. It reads what the
    // tick handler stored there, not ticks_delivered.
    const std::uint32_t count = detail::low_word(detail::kBdaTickCount) |
                                (static_cast<std::uint32_t>(detail::low_word(detail::kBdaTickCount + 2)) << 16);
    return static_cast<std::int32_t>(count - st().boot_tick_count);
}

std::uint64_t Machine::now_us() const { return detail::now_rel(); }

// Only the low eight bits survive, so a status of 256 ends as 0.
void exit(int status) { throw ExitProgram{status & 0xFF}; }

void set_quit_handler(void (*handler)()) { st().quit_handler = handler; }

}  // namespace pc
