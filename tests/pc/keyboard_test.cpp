// The BIOS keyboard: key codes, shift state, the grey-key prefix, the type-ahead ring, the
// console functions that read it, and a game-style handler in front of it.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "pc_support.hpp"

namespace {

using pctest::PcTest;

constexpr std::uint8_t kLShift = 0x2A, kRShift = 0x36, kCtrl = 0x1D, kAlt = 0x38;

struct KeyCase {
    std::uint8_t scan;
    std::uint8_t modifier;  // 0, or the make code of a modifier held around the press
    std::uint8_t ch;        // the host's layout character, 0 for none
    std::uint16_t code;
};

const KeyCase kKeyCases[] = {
    {0x1E, 0, 0, 0x1E61},        {0x1E, kLShift, 0, 0x1E41}, {0x1E, kRShift, 0, 0x1E41},
    {0x10, 0, 0, 0x1071},        {0x32, kLShift, 0, 0x324D}, {0x2C, 0, 0, 0x2C7A},
    {0x02, 0, 0, 0x0231},        {0x02, kLShift, 0, 0x0221}, {0x0B, 0, 0, 0x0B30},
    {0x0B, kLShift, 0, 0x0B29},  {0x0C, 0, 0, 0x0C2D},       {0x0D, kLShift, 0, 0x0D2B},
    {0x27, kLShift, 0, 0x273A},  {0x28, 0, 0, 0x2827},       {0x29, kLShift, 0, 0x297E},
    {0x2B, 0, 0, 0x2B5C},        {0x33, 0, 0, 0x332C},       {0x35, kLShift, 0, 0x353F},
    {0x39, 0, 0, 0x3920},        {0x39, kLShift, 0, 0x3920},
    {0x1C, 0, 0, 0x1C0D},        {0x0E, 0, 0, 0x0E08},       {0x01, 0, 0, 0x011B},
    {0x0F, 0, 0, 0x0F09},        {0x1C, kLShift, 0, 0x1C0D}, {0x01, 0, 'x', 0x011B},
    {0x48, 0, 0, 0x4800},        {0x50, 0, 0, 0x5000},       {0x4B, 0, 0, 0x4B00},
    {0x4D, 0, 0, 0x4D00},        {0x48, kLShift, 0, 0x4800},
    {0x3B, 0, 0, 0x3B00},        {0x44, 0, 0, 0x4400},       {0x57, 0, 0, 0x8500},
    {0x58, 0, 0, 0x8600},
    // The user's layout: a German keyboard's Z on the US Y key, an umlaut, a key the US lacks.
    {0x15, 0, 'z', 0x157A},      {0x15, kLShift, 'Z', 0x155A}, {0x1A, 0, 0x81, 0x1A81},
    {0x56, 0, '<', 0x563C},      {0x56, 0, 0, 0},
    {0x1E, kCtrl, 0, 0x1E01},    {0x1E, kAlt, 0, 0x1E00},
    {0x45, 0, 0, 0},             {0x3A, 0, 0, 0},            // Num Lock, Caps Lock: no key code
};

class PcKeyboard : public PcTest {};

TEST_F(PcKeyboard, MakeCodesGiveTheirKeyCodes) {
    for (const KeyCase& c : kKeyCases) {
        boot();
        if (c.modifier != 0) press(c.modifier);
        press(c.scan, c.ch);
        release(c.scan);
        if (c.modifier != 0) release(c.modifier);
        deliver();
        const std::uint16_t got = static_cast<std::uint16_t>(pc::bioskey(1));
        EXPECT_EQ(got, c.code) << std::hex << "scan 0x" << int(c.scan) << " modifier 0x" << int(c.modifier)
                               << " ch 0x" << int(c.ch);
        if (c.code != 0) {
            EXPECT_EQ(pc::bioskey(0), c.code);
        }
        EXPECT_EQ(pc::kbhit(), 0) << "one press stores one code";
    }
}

TEST_F(PcKeyboard, ShiftFlagsFollowTheModifierKeys) {
    struct Step {
        std::uint8_t byte;
        std::uint8_t flags;
    };
    const Step steps[] = {
        {kLShift, 0x02}, {kRShift, 0x03}, {kCtrl, 0x07}, {kAlt, 0x0F},
        {kLShift | 0x80, 0x0D}, {kCtrl | 0x80, 0x09}, {kAlt | 0x80, 0x01}, {kRShift | 0x80, 0x00},
    };
    for (const Step& s : steps) {
        pass_us(pc::kKeyByteGapUs);  // the keyboard's wire carries one byte a millisecond
        pc::machine().push_key_byte(s.byte);
        EXPECT_EQ(pc::bioskey(2), s.flags) << std::hex << int(s.byte);
        EXPECT_EQ(pc::shift_flags(), s.flags);
        EXPECT_EQ((pc::far_word{0x0040, 0x0017}.get() & 0xFF), s.flags);
    }
    EXPECT_EQ(pc::kbhit(), 0);  // modifiers store nothing
}

TEST_F(PcKeyboard, GreyKeysAfterThePrefix) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint16_t code;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {{0xE0, 0x48}, 0x4800, 0},
        {{0xE0, 0x48, 0xE0, 0xC8}, 0x4800, 0},  // the break stores nothing more
        {{0xE0, 0x4D}, 0x4D00, 0},
        {{0xE0, 0x1C}, 0x1C0D, 0},               // keypad Enter
        {{0xE0, 0x35}, 0x352F, 0},               // keypad slash
        {{0xE0, 0x2A, 0xE0, 0x48}, 0x4800, 0},   // the fake shift of the grey arrows is no shift
        {{0xE0, 0x1D}, 0, 0x04},                 // right Ctrl
        {{0xE0, 0x1D, 0xE0, 0x9D}, 0, 0},
        {{0xE0, 0x38}, 0, 0x08},                 // right Alt
        {{0xE0, 0x37}, 0, 0},                    // Print Screen
        {{0xE0, 0x48, 0x1E}, 0x4800, 0},         // the prefix covers one byte only: 'a' follows
    };
    for (const Case& c : cases) {
        boot();
        for (std::uint8_t b : c.bytes) pc::machine().push_key_byte(b);
        deliver();
        EXPECT_EQ(pc::bioskey(1), c.code) << std::hex << int(c.bytes[1]);
        EXPECT_EQ(pc::shift_flags(), c.flags) << std::hex << int(c.bytes[1]);
    }
    EXPECT_EQ(pc::bioskey(0), 0x4800);
    EXPECT_EQ(pc::bioskey(0), 0x1E61);
}

TEST_F(PcKeyboard, RingWordsLiveInTheBiosDataArea) {
    EXPECT_EQ(word(0x41A), 0x1E);
    EXPECT_EQ(word(0x41C), 0x1E);
    EXPECT_EQ((pc::far_word{0x0040, 0x001A}.get()), 0x1E);
    press(0x1E);
    press(0x30);
    deliver();
    EXPECT_EQ(word(0x41A), 0x1E);
    EXPECT_EQ(word(0x41C), 0x22);
    EXPECT_EQ(word(0x41E), 0x1E61);
    EXPECT_EQ(word(0x420), 0x3062);
    EXPECT_EQ(pc::bioskey(0), 0x1E61);
    EXPECT_EQ(word(0x41A), 0x20);
}

TEST_F(PcKeyboard, FullRingDropsTheNewKey) {
    // Sixteen words hold fifteen keys: a ring whose tail would meet its head is full.
    const std::uint8_t scans[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                  0x18, 0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23};
    for (std::uint8_t s : scans) press(s);
    deliver();
    EXPECT_EQ(word(0x41C), 0x3C);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(pc::bioskey(0) >> 8, scans[i]) << i;
    }
    EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(PcKeyboard, RingWrapsAroundItsEnd) {
    std::vector<std::uint16_t> tails;
    for (int i = 0; i < 20; ++i) {
        press(0x1E);
        deliver();
        tails.push_back(word(0x41C));
        EXPECT_EQ(pc::bioskey(0), 0x1E61) << i;
    }
    // 0x20, 0x22, ... 0x3C, then back to the first word 0x1E.
    EXPECT_EQ(tails[0], 0x20);
    EXPECT_EQ(tails[14], 0x3C);
    EXPECT_EQ(tails[15], 0x1E);
    EXPECT_EQ(tails[16], 0x20);
    EXPECT_EQ(word(0x41A), word(0x41C));
}

TEST_F(PcKeyboard, ConsoleFunctions) {
    EXPECT_EQ(pc::kbhit(), 0);
    EXPECT_EQ(pc::bioskey(1), 0);
    press(0x1E);
    press(0xE0);
    press(0x48);
    press(0x3B);
    press(0x1C);
    deliver();
    EXPECT_NE(pc::kbhit(), 0);
    EXPECT_EQ(pc::bioskey(1), 0x1E61);
    EXPECT_EQ(pc::bioskey(1), 0x1E61);  // peeking takes nothing
    EXPECT_EQ(pc::getch(), 'a');
    EXPECT_EQ(pc::getch(), 0);          // Up: extended
    EXPECT_EQ(pc::getch(), 0x48);
    EXPECT_EQ(pc::getch(), 0);          // F1
    EXPECT_NE(pc::kbhit(), 0);
    EXPECT_EQ(pc::getch(), 0x3B);
    EXPECT_EQ(pc::bioskey(0), 0x1C0D);
    EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(PcKeyboard, GetchTreatsLayoutByteE0AsExtended) {
    press(0x48, 0);
    press(0x1A, 0xE0);
    deliver();
    (void)pc::getch();
    (void)pc::getch();
    EXPECT_EQ(pc::getch(), 0);
    EXPECT_EQ(pc::getch(), 0x1A);
}

// A handler shaped like the game's: a table of held keys, the ring emptied on every event,
// then the BIOS's handler.
std::array<std::uint8_t, 128> g_held{};
pc::isr_t g_old09 = nullptr;
void game_keyboard() {
    const std::uint8_t key = pc::inportb(pc::kKbdDataPort);
    if (key > 0x7F) {
        g_held[key - 0x80] = 0;
    } else {
        g_held[key] = 255;
    }
    pc::disable();
    const pc::far_word tail{0x0000, 0x041C};
    const pc::far_word head{0x0000, 0x041A};
    head.set(tail.get());
    g_old09();
}

TEST_F(PcKeyboard, GameHandlerInFrontKeepsOnlyTheLatestPress) {
    g_held.fill(0);
    g_old09 = pc::getvect(9);
    pc::setvect(9, game_keyboard);
    press(0x30);
    press(0x1E);
    deliver();
    EXPECT_EQ(g_held[0x1E], 255);
    EXPECT_EQ(pc::bioskey(1), 0x1E61);
    EXPECT_EQ(word(0x41C) - word(0x41A), 2);
    release(0x1E);
    deliver();
    EXPECT_EQ(g_held[0x1E], 0);
    EXPECT_EQ(pc::kbhit(), 0);
    press(0xE0);
    press(0x48);
    deliver();
    EXPECT_EQ(g_held[0x48], 255);
    EXPECT_EQ(g_held[0x60], 0);
    EXPECT_EQ(pc::bioskey(0), 0x4800);
}

// A press and its release that come in together (a fast tap, or a key-sending tool) still reach
// the program as two interrupts, the keyboard's gap apart: a console read between them has the key,
// even behind a handler that empties the ring on every event.
TEST_F(PcKeyboard, APressAndReleaseSentTogetherLeaveTheKeyReadableInBetween) {
    g_held.fill(0);
    g_old09 = pc::getvect(9);
    pc::setvect(9, game_keyboard);
    press(0x1C);
    release(0x1C);
    EXPECT_EQ(pc::machine().pending_key_bytes(), 2u);
    EXPECT_EQ(pc::getch(), 0x0D);  // its first poll point brings the press alone
    EXPECT_EQ(g_held[0x1C], 255);
    EXPECT_EQ(pc::machine().pending_key_bytes(), 1u);
    deliver();
    EXPECT_EQ(g_held[0x1C], 0);
    EXPECT_EQ(pc::kbhit(), 0);
}

// The keyboard's wire: bytes queued together go in at least a millisecond apart, each at the
// first poll point after its time; a byte that comes after a pause goes in at once.
std::vector<std::uint64_t> g_arrivals;
void timed_keyboard() {
    g_arrivals.push_back(pc::machine().now_us());
    g_old09();
}

TEST_F(PcKeyboard, BytesQueuedTogetherGoInAMillisecondApart) {
    g_arrivals.clear();
    g_old09 = pc::getvect(9);
    pc::setvect(9, timed_keyboard);
    pass_us(5000);
    for (std::uint8_t b : {0xE0, 0x48, 0xE0, 0xC8}) press(b);
    while (g_arrivals.size() < 4) (void)pc::clock();
    const std::uint64_t start = 5000 + pc::kPollSliceUs;  // the first idle poll after the queueing
    const std::vector<std::uint64_t> want = {start, start + 1000, start + 2000, start + 3000};
    EXPECT_EQ(g_arrivals, want);

    pass_us(100000);
    press(0x1E);
    (void)pc::time();  // a poll point that does not move the clock
    ASSERT_EQ(g_arrivals.size(), 5u);
    EXPECT_EQ(g_arrivals[4], start + 3000 + 100000);
}

// The name entry's way of reading: a peek, then the read, then the cursor's look at the clock,
// behind a game handler that empties the ring at every byte. Taps whose press and release come
// together, the taps queued together or some milliseconds apart: every one is read.
TEST_F(PcKeyboard, PeekThenReadGetsEveryQuickTap) {
    struct Host final : pc::Host {
        std::vector<std::pair<std::uint64_t, std::uint8_t>> bytes;  // when, which
        std::size_t next = 0;
        void on_idle_poll(pc::Machine& m) override {
            while (next < bytes.size() && m.now_us() >= bytes[next].first) m.push_key_byte(bytes[next++].second);
        }
    };
    for (std::uint64_t gap_ms : {0, 1, 5, 20}) {
        SCOPED_TRACE(gap_ms);
        Host host;
        for (std::uint64_t k = 0; k < 3; ++k) {
            const std::uint8_t scan = std::array<std::uint8_t, 3>{0x1E, 0x30, 0x2E}[k];  // a, b, c
            host.bytes.emplace_back(10000 + k * gap_ms * 1000, scan);
            host.bytes.emplace_back(10000 + k * gap_ms * 1000, static_cast<std::uint8_t>(scan | 0x80));
        }
        boot({}, &host);
        g_held.fill(0);
        g_old09 = pc::getvect(9);
        pc::setvect(9, game_keyboard);
        std::string typed;
        while (pc::machine().now_us() < 200000) {
            if (pc::bioskey(1) != 0) typed += static_cast<char>(pc::bioskey(0) & 0xFF);
            (void)pc::clock();
        }
        EXPECT_EQ(typed, "abc");
    }
}

TEST_F(PcKeyboard, LowMemoryOutsideItsRangeReadsZero) {
    EXPECT_EQ((pc::far_word{0x0050, 0x0000}.get()), 0);
    pc::far_word{0x0050, 0x0000}.set(0x1234);
    EXPECT_EQ((pc::far_word{0x0050, 0x0000}.get()), 0);
    EXPECT_EQ((pc::far_word{0x0000, 0x04FF}.get()), 0);  // a word that would run past the end
    pc::far_word{0x0000, 0x04FE}.set(0xBEEF);
    EXPECT_EQ((pc::far_word{0x004F, 0x000E}.get()), 0xBEEF);
    EXPECT_EQ((pc::far_word{0xFFFF, 0xFFFF}.get()), 0);
}

}  // namespace
