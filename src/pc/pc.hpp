// The emulated PC: the services a DOS program of ours had, and nothing more.
//
// The game runs on one thread, as a DOS program did. Interrupts (timer ticks, keyboard bytes) are
// delivered only at poll points: every call into this layer. Calls that wait or read the time
// (clock, kbhit, bioskey, getch, sleep, delay, wait_retrace, a read of the VGA status port) are
// "idle polls": each lets the machine rest one fixed slice of emulated time first, which sets the
// speed of the machine on every host. time(), port writes, enable() and the other calls deliver
// pending interrupts without resting. Nothing is delivered while interrupts are disabled or while
// a handler runs. At every idle poll the machine tells the clock when the next thing can happen
// (a tick, a key byte, a wait's end): a real clock sleeps until then and runs the polls up to it
// afterwards, the virtual clock moves by the slice. Emulated time is the same on both, so a run
// on the real clock plays exactly as on the virtual one given the same key bytes at the same
// moments. Key bytes come in from the host only at idle polls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace os {
class Lock;
}

namespace pc {

// ---- machine constants -------------------------------------------------------------------------
inline constexpr std::size_t kVideoBytes = 65536;        // segment A000
inline constexpr std::size_t kShownBytes = 64000;        // 320 x 200 in mode 13h
inline constexpr int kScreenW = 320;
inline constexpr int kScreenH = 200;
inline constexpr std::uint32_t kPitHz = 1193182;         // timer chip input clock
inline constexpr std::uint32_t kTickDivisor = 65536;     // ticks at 1193182 / 65536 Hz
inline constexpr std::uint64_t kPollSliceUs = 250;       // the fixed rest of one idle poll
// A keyboard sends its bytes down a slow wire, about a millisecond each: no two bytes reach the
// machine closer together than this, however the host batched them.
inline constexpr std::uint64_t kKeyByteGapUs = 1000;
inline constexpr std::uint32_t kRetraceHz = 70;          // vertical retrace of mode 13h
inline constexpr std::uint16_t kVgaStatusPort = 0x3DA;   // bit 3: in vertical retrace
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kKbdDataPort = 0x60;

// Tick n is due at n*65536/1193182 s of emulated time since boot.
// tick_start_us(n): the first whole microsecond at which tick n is due (rounded up).
// ticks_at_us(us): how many ticks are due by then (ticks_at_us(tick_start_us(n)) == n).
std::uint64_t tick_start_us(std::uint64_t tick);
std::uint64_t ticks_at_us(std::uint64_t us);

// ---- clocks --------------------------------------------------------------------------------------
// Emulated time in microseconds. What the program sees (the ticks, the retrace, the moment a key
// byte comes in) follows emulated time alone, and emulated time moves only by the machine's rests:
// one slice a poll, a wait's slices. So a run depends only on its inputs (the start time and the
// key bytes with the moments they came in), whatever the host's speed or load, and replays exactly.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t now_us() = 0;
    virtual void rest(std::uint64_t us) = 0;
    // One slice of a poll the program looks at (the clock, a peek at the keys); nothing it can see
    // changes before the clock reads `until_us` (the next tick or key byte). A clock that sleeps may
    // sleep that long at once and run the polls up to then afterwards; emulated time moves by the
    // slice, exactly as rest() moves it.
    virtual void rest_poll(std::uint64_t us, std::uint64_t until_us) {
        (void)until_us;
        rest(us);
    }
    // One slice of a wait in which nothing can happen before the clock reads `until_us` (no tick,
    // no key byte, no end of the wait), and the program sees none of the wait's own polls. A clock
    // that really sleeps may sleep through to then in one nap and skip the empty slices; the
    // virtual clock moves by the slice alone, exactly as rest() does.
    virtual void rest_idle(std::uint64_t us, std::uint64_t until_us) {
        (void)until_us;
        rest(us);
    }
};

class VirtualClock final : public Clock {
public:
    std::uint64_t now_us() override { return t_; }
    void rest(std::uint64_t us) override { t_ += us; }
private:
    std::uint64_t t_ = 0;
};

// The clock of a machine played in real time: emulated time exactly as on the virtual clock,
// paced against the host's own clock. Ahead of it, the machine sleeps until the host's clock
// reaches the next thing that can happen (at most `stretch_us` on), then runs the polls up to
// there at once; a wait sleeps through to its next event and skips its empty slices (or to where
// the host's clock stands when the host wakes it). Behind, it runs without sleeping until it has
// caught up; a lag of more than `max_lag_us` (a stall, a suspended process) is given up, so the
// machine goes on at its normal pace instead of racing. Game thread only, but wall_us()/nap().
class PacedClock : public Clock {
public:
    PacedClock(std::uint64_t stretch_us, std::uint64_t max_lag_us) : stretch_(stretch_us), max_lag_(max_lag_us) {}
    std::uint64_t now_us() override { return t_; }
    void rest(std::uint64_t us) override { rest_poll(us, UINT64_MAX); }
    void rest_poll(std::uint64_t us, std::uint64_t until_us) override;
    void rest_idle(std::uint64_t us, std::uint64_t until_us) override;
    std::uint64_t naps() const { return naps_; }  // how often the machine has slept so far

protected:
    // The host's clock in microseconds, standing still while paused; it never goes back.
    virtual std::uint64_t wall_us() = 0;
    // Sleeps `us`, or less when the host has something for the machine.
    virtual void nap(std::uint64_t us) = 0;
    // A host whose clock runs faster than its own (a recording watched quickly) keeps its naps and
    // its patience with a stall the same length in its own time: both are read on wall_us().
    void set_pace(std::uint64_t stretch_us, std::uint64_t max_lag_us) {
        stretch_ = stretch_us;
        max_lag_ = max_lag_us;
    }

private:
    std::int64_t reached();       // the emulated time the host's clock has reached
    void give_up_lag(std::int64_t reached_us);
    void sleep_to(std::uint64_t h, std::int64_t reached_us);

    std::uint64_t stretch_, max_lag_;
    std::uint64_t t_ = 0;
    bool started_ = false;
    std::int64_t offset_ = 0;     // the host's clock reads offset_ + t when emulated time t is due
    std::uint64_t naps_ = 0;
};

class RealClock final : public PacedClock {
public:
    RealClock();
    void pause();    // from the host thread: the host's clock stops for the machine until resume()
    void resume();
    // From the host thread: the host's clock goes on at `factor` times real time from now (a
    // recording watched faster or slower). The machine's own time is untouched.
    void set_speed(double factor);
    // From the host thread: something arrived (a key, a quit). A nap ends at once; a wake while
    // the machine is awake shortens its next nap to nothing.
    void wake();

protected:
    std::uint64_t wall_us() override;
    void nap(std::uint64_t us) override;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// ---- the host seen from the machine ----------------------------------------------------------
class Machine;

struct FrameView {
    const std::uint8_t* pixels;  // kShownBytes palette indices
    const std::uint8_t* dac;     // 768 6-bit levels, R G B per entry
    bool graphics;               // false in text mode
};

// Called on the game thread at every idle poll, after the rest and before interrupts are
// delivered. A host feeds key bytes, takes frames, blocks while paused, asks to quit, or throws
// ExitProgram to stop the run (the replay driver's tick limit).
class Host {
public:
    virtual ~Host() = default;
    virtual void on_idle_poll(Machine& m) = 0;
    // Called on the game thread before the machine may sleep (see Clock::rest_poll and rest_idle):
    // the last moment to take what the screen shows before the machine sleeps.
    virtual void before_nap(Machine& m) { (void)m; }
    // The next moment (emulated microseconds since boot) at which the host means to hand the
    // machine something of its own accord (a recording's next key), so that no nap runs past
    // it; UINT64_MAX when it knows of none. Keys from a person wake the clock instead.
    virtual std::uint64_t next_input_us() const { return UINT64_MAX; }
};

// What a host may do from on_idle_poll (and tests, on the game thread).
class Machine {
public:
    // Queues one scan code byte (ch: the layout character of a make); delivered at the first poll
    // point at least kKeyByteGapUs after the byte before it (vector 9 once per byte). Called on the
    // game thread from Host::on_idle_poll, so that the moment it comes in is the machine's own.
    void push_key_byte(std::uint8_t byte, std::uint8_t ch = 0);
    std::size_t pending_key_bytes() const;  // queued, not yet delivered
    void request_quit();                 // the window was closed: the game's quit handler runs
    FrameView frame() const;             // valid until the next call into the machine
    std::int32_t ticks() const;          // BIOS ticks since boot, as clock() returns them
    std::uint64_t now_us() const;        // emulated microseconds since boot
};

// What the hosts hand the machine, told as the machine takes it in, with the emulated time since
// boot: everything a recording needs to play the run again. Called on the game thread.
class InputLog {
public:
    virtual ~InputLog() = default;
    virtual void key_byte(std::uint64_t us, std::uint8_t byte, std::uint8_t ch) = 0;
    virtual void quit(std::uint64_t us) = 0;
};

struct BootOptions {
    std::int64_t start_time = 0;         // what time() answers at boot, in seconds
    std::size_t heap_bytes = 400 * 1024; // conventional memory left for pc::alloc
    InputLog* log = nullptr;             // told of every key byte and quit request, if set
};

// Resets the whole machine: video memory and DAC zero, text mode 3, vectors 8 and 9 the BIOS's
// (all others null), BIOS data area as after power-on (tick count 0, no shift keys, empty
// type-ahead ring), no pending keys or ticks, interrupts enabled, rand seed 1, empty text screen,
// heap empty, no quit handler and no quit request.
// host may be null (no input, no frames). The clock must outlive the run.
void boot(Host* host, Clock& clock, const BootOptions& opt = {});
// A virtual-clock machine with no host, for tests.
void boot_for_test(std::int64_t start_time = 0);
Machine& machine();

// ---- the program's end -----------------------------------------------------------------------
struct ExitProgram {
    int status;  // as the process reports it: 0 to 255 (exit(-1) reports 255)
};
[[noreturn]] void exit(int status);
// Run by the machine at an idle poll after Machine::request_quit(); it must not return (it ends
// the program through a way out). Without one, the machine ends the program with status 1.
void set_quit_handler(void (*handler)());

// ---- video: BIOS int 10h and video memory ---------------------------------------------------------
namespace detail {
alignas(64) extern std::uint8_t video_memory[kVideoBytes];
}
// kVideoBytes bytes at A000:0000. Inline: every primitive asks for it on every row.
inline std::uint8_t* vram() { return detail::video_memory; }
// 0x13 clears video memory and shows it; 3 is the text screen (video memory is kept). Other
// modes are not supported by this adapter and change nothing (bios_get_mode tells).
void bios_set_mode(std::uint8_t mode);
std::uint16_t bios_get_mode();               // AH columns (40 in 13h, 80 in mode 3), AL mode
bool graphics_mode();

// ---- ports ----------------------------------------------------------------------------------------
// 0x3C8 write index, 0x3C7 read index, 0x3C9 R G B (6 bits) with auto-increment after B,
// 0x60 the latched keyboard byte, 0x3DA bit 3 in vertical retrace (an idle poll).
void outportb(std::uint16_t port, std::uint8_t value);
std::uint8_t inportb(std::uint16_t port);
const std::uint8_t* dac();                   // 768 levels, for hosts and tests

// ---- interrupts -------------------------------------------------------------------------------------
using isr_t = void (*)();
isr_t getvect(int vector);
void setvect(int vector, isr_t handler);
void disable();
void enable();
// The BIOS's own handlers, as installed at boot (vector 8 counts ticks, vector 9 fills the ring).
isr_t bios_isr08();
isr_t bios_isr09();

// A far pointer to a 16-bit word of low memory (0000:0000 to 0000:04FF, the vectors and the BIOS
// data area). Outside that range a read gives 0 and a write is dropped.
struct far_word {
    std::uint16_t seg;
    std::uint16_t off;
    std::uint16_t get() const;
    void set(std::uint16_t v) const;
};

// ---- time -------------------------------------------------------------------------------------------
std::int32_t clock();                        // BIOS ticks since boot (idle poll)
std::int64_t time();                         // seconds, from BootOptions::start_time
void sleep(unsigned seconds);
void delay(unsigned milliseconds);
void wait_retrace();                         // until the start of the next vertical retrace

// ---- console keys (the BIOS type-ahead ring) ---------------------------------------------------
int getch();                                 // waits; the character byte (0 for extended keys, then the scan)
int kbhit();                                 // nonzero when a key code is waiting
int bioskey(int cmd);                        // 0: take (waits), 1: peek (0 if none), 2: shift flags
std::uint8_t shift_flags();

// The format checked as printf's where the compiler can (GCC and clang; not MSVC).
#if defined(__GNUC__)
#define PW_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PW_PRINTF_LIKE(fmt, args)
#endif

// ---- random numbers: next = next * 1103515245 + 12345, result (next / 65536) mod 32768 ----------
void srand(unsigned seed);
int rand();

// ---- the text screen ---------------------------------------------------------------------------
void print(const char* bytes, std::size_t n);  // one write of code page 437 bytes
int printf(const char* fmt, ...) PW_PRINTF_LIKE(1, 2);
const std::string& text_screen();             // every byte written so far
// What a program writes to its error stream shows on the same screen, as under DOS, but it is
// kept apart too, so that a host can put it where a player looks for errors.
struct TextSpan {
    std::size_t offset = 0, size = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};
void error_print(const char* bytes, std::size_t n);
int error_printf(const char* fmt, ...) PW_PRINTF_LIKE(1, 2);
const std::vector<TextSpan>& text_screen_errors();  // in order, never overlapping
std::string cp437_to_utf8(const std::string& bytes);
// The other way, for a host's own words put on the screen (a path of the player's): each UTF-8
// character the code page has becomes its byte, any other a '?'; ASCII stays as it is.
std::string utf8_to_cp437(std::string_view text);

// ---- conventional memory -------------------------------------------------------------------------
// A block from the program's heap; null when the heap cannot give it (BootOptions::heap_bytes).
// The deleter carries the block's size and the boot it came from: a block that outlives a new
// boot is still freed, but no longer counts against the new heap.
struct HeapFree {
    std::size_t bytes = 0;
    std::uint32_t boot = 0;
    void operator()(std::uint8_t* p) const;
};
using HeapBlock = std::unique_ptr<std::uint8_t[], HeapFree>;
HeapBlock alloc(std::size_t bytes);

// ---- files, in binary mode, relative to the current directory ---------------------------------------
// Why a file could not be opened for reading: there is nothing by that name, there is but it may
// not be read, or it is no plain file (a folder, a pipe, a device) and is never opened at all.
enum class OpenFailure { none, missing, unreadable, not_a_file };

class File {
public:
    File() = default;
    static File open_read(const char* name);     // plain files only: never waits on a pipe
    static File open_write(const char* name);   // create or truncate
    bool ok() const { return fp_ != nullptr; }
    OpenFailure failure() const { return failure_; }
    const std::string& why() const { return why_; }  // "PATH: reason" when the open failed
    std::int32_t length();                       // -1 if unknown
    bool seek(std::int32_t offset);              // from the start
    std::size_t read(void* buf, std::size_t n);  // bytes actually read
    std::size_t write(const void* buf, std::size_t n);
    bool flush();                                // to the disk; false if that failed
    bool close();                                // false if the last writes did not reach the disk
    ~File();
    File(File&& o) noexcept;
    File& operator=(File&& o) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
private:
    std::FILE* fp_ = nullptr;
    bool write_failed_ = false;  // a short write since open: close() and flush() report it
    OpenFailure failure_ = OpenFailure::none;
    std::string why_;
};
bool rename_file(const char* from, const char* to);  // replaces `to` at once
bool remove_file(const char* name);

// Puts new contents in place of the file `name` stands for, whole or not at all (os/files.hpp's
// replace_file: a temporary of this process's own beside it, synced, renamed over it). When
// `name` is a link to a file (or to where a file is still to be), the new file goes beside the
// link's target and takes its place, so a shared file stays shared. false, with "PATH: reason"
// in *why, when the old file is left as it was.
bool replace_file(const char* name, const void* bytes, std::size_t n, std::string* why);

// True when the file `name` stands for is a symbolic link (to anything, or to nothing).
bool names_a_link(const char* name);

// An exclusive lock that games sharing the file `name` take around read-change-write (a lock
// file beside the file's contents, made when missing). Waits at most `wait` for another holder.
class FileLock {
public:
    FileLock(const char* name, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const;
    bool busy() const;                        // another game held it all the time
    const std::string& why() const;           // "PATH: reason" when not held
private:
    std::unique_ptr<os::Lock> lock_;
    std::string why_;
};
std::unique_ptr<FileLock> lock_file(const char* name, std::chrono::milliseconds wait);

// Moves the file `name` stands for aside as `aside` in its own folder. Files moved aside before
// are kept too: `aside` becomes `aside`.1, that one `aside`.2, and so on up to `aside`.<keep>;
// only the oldest goes when all are taken. false, with the reason in *why, when it stayed.
bool move_aside(const char* name, const char* aside, int keep, std::string* why);

}  // namespace pc
