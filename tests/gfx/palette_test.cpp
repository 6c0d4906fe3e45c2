// The colour registers, the fades and the shimmer of the water and the background.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/palanim.hpp"
#include "gfx/palette.hpp"
#include "gfx_support.hpp"
#include "platform/multikey.hpp"

namespace {

using gfxtest::GfxTest;
using namespace pw;

using Palette = GfxTest;

// Reads the machine's colour registers, three bytes to an entry, while got() asks the program's
// own copy. Tests compare both because the two could drift apart.
_palette dac_entry(int n) {
    const std::uint8_t* d = pc::dac();
    return {static_cast<schar>(d[n * 3]), static_cast<schar>(d[n * 3 + 1]), static_cast<schar>(d[n * 3 + 2])};
}
// Starting from zero gives a defined answer even if the call leaves p alone, as an entry number
// outside the table might.
_palette got(int n) {
    _palette p{};
    _getpalette(static_cast<sint>(n), &p);
    return p;
}
bool same(const _palette& a, const _palette& b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

// A palette with every level different from its neighbours, all within 0 to 63.
std::vector<_palette> varied(int n, int seed) {
    // Red, green and blue step by 1, 5 and 11, wrapping at 64. With seed 3, entry 0 is {3, 3, 3}
    // and entry 19 is {22, 34, 20}. Entries 64 apart are equal.
    std::vector<_palette> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        p[static_cast<std::size_t>(i)] = {static_cast<schar>((i + seed) % 64), static_cast<schar>((i * 5 + seed) % 64),
                                          static_cast<schar>((i * 11 + seed) % 64)};
    return p;
}

// Takes exactly 256 entries, so a shorter array does not compile. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void expect_palette_is(const _palette (&want)[256]) {
    for (int n = 0; n < 256; ++n) {
        ASSERT_TRUE(same(got(n), want[n])) << "entry " << n;
        ASSERT_TRUE(same(dac_entry(n), want[n])) << "register " << n;
    }
}

TEST_F(Palette, EntriesGoToTheRegistersAndTheCopy) {
    EXPECT_TRUE(same(got(77), {0, 0, 0}));
    const std::vector<_palette> p = varied(20, 3);
    // Both ends are included: 8 to 27 is 20 entries. Entries 7 and 28 are checked below for a
    // write one too far.
    _setpalettes(8, 27, p.data());
    EXPECT_TRUE(same(got(8), p[0]));
    EXPECT_TRUE(same(got(27), p[19]));
    EXPECT_TRUE(same(dac_entry(8), p[0]));
    EXPECT_TRUE(same(dac_entry(27), p[19]));
    EXPECT_TRUE(same(got(7), {0, 0, 0}));
    EXPECT_TRUE(same(got(28), {0, 0, 0}));
    std::vector<_palette> back(20);
    _getpalettes(8, 27, back.data());
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(same(back[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(i)]));

    const _palette white{63, 63, 63};
    _setpalettes(30, 29, &white);  // end before start
    _setpalette(256, &white);      // there is no such entry
    _setpalette(-1, &white);
    // Starts after the entries filled above and runs to 255, where an index of -1 cut down to a
    // byte would land.
    for (int n = 28; n < 256; ++n) ASSERT_TRUE(same(dac_entry(n), {0, 0, 0})) << n;
    EXPECT_TRUE(same(got(300), {0, 0, 0}));
}

// A keyboard interrupt that arrives while an entry is being written must not split it.
_palette g_isr_colour{50, 51, 52};
// The handler takes no arguments, so it reports back through a global.
bool g_isr_ran = false;
void palette_writing_isr() {
    g_isr_ran = true;
    _setpalette(200, &g_isr_colour);
}

// The registers take an entry as an index followed by three levels, and the index moves on by
// itself. If the handler's write to entry 200 came between those steps, the remaining levels of
// entry 5 would fall into entry 201, which is why that one must still be black.
TEST_F(Palette, AnInterruptNeverSplitsAnEntry) {
    pc::setvect(9, &palette_writing_isr);
    pc::machine().push_key_byte(0x1E);  // delivered at the next poll point: inside the write
    const _palette mine{10, 20, 30};
    _setpalette(5, &mine);
    // Without this the checks below would also pass if the interrupt had never come.
    ASSERT_TRUE(g_isr_ran);
    EXPECT_TRUE(same(dac_entry(5), mine));
    EXPECT_TRUE(same(dac_entry(200), g_isr_colour));
    EXPECT_TRUE(same(dac_entry(201), {0, 0, 0}));
    EXPECT_TRUE(same(got(5), mine));
}

class Fades : public GfxTest {
protected:
    // Seeds 0 and 17 differ in every level of every entry, so a fade that does nothing cannot pass
    // for one that reached stdpal.
    void SetUp() override {
        GfxTest::SetUp();
        const std::vector<_palette> std_levels = varied(256, 0);
        for (int n = 0; n < 256; ++n) stdpal[n] = std_levels[static_cast<std::size_t>(n)];
        const std::vector<_palette> now = varied(256, 17);  // a palette other than stdpal
        _setpalettes(0, 255, now.data());
    }
};

// Fade 3 goes to black and fade 1 rises from what is shown to stdpal, so the second call relies on
// the first.
TEST_F(Fades, ThroughBlackAndBackToTheStandardColours) {
    _fade(3);
    _palette black[256] = {};
    expect_palette_is(black);
    _fade(1);
    expect_palette_is(stdpal);
}

TEST_F(Fades, ThroughWhiteAndBackToTheStandardColours) {
    _fade(2);
    _palette white[256];
    for (auto& e : white) e = {63, 63, 63};
    expect_palette_is(white);
    _fade(0);
    expect_palette_is(stdpal);
}

TEST_F(Fades, AnUnknownFadeChangesNothing) {
    _palette before[256];
    _getpalettes(0, 255, before);
    const std::uint64_t t0 = pc::machine().now_us();
    _fade(4);
    _fade(-1);
    expect_palette_is(before);
    EXPECT_EQ(pc::machine().now_us(), t0) << "not a single retrace waited for";
}

TEST_F(Fades, AFadeTakesSixtyFourRetraces) {
    const std::uint64_t t0 = pc::machine().now_us();
    _fade(3);
    const std::uint64_t took = pc::machine().now_us() - t0;
    // The first retrace may come almost at once, so 64 waits span between 63 and 64 whole periods.
    // The check in seconds below pins the real speed, which these two bounds, both taken from
    // kRetraceHz, would not.
    EXPECT_GE(took, 63u * 1000000u / pc::kRetraceHz);
    EXPECT_LE(took, 64u * 1000000u / pc::kRetraceHz + 1000u);
    EXPECT_NEAR(static_cast<double>(took) / 1e6, 0.91, 0.015);
}

// Watches one register at every idle poll, to see each step of a fade as the screen shows it.
class RegisterWatch final : public pc::Host {
public:
    // Takes a byte index into the registers, not an entry number: entry n has its red at n * 3.
    explicit RegisterWatch(int level_index) : index_(level_index) {}
    void on_idle_poll(pc::Machine& m) override { seen.push_back({m.now_us(), m.frame().dac[index_]}); }
    struct Sample {
        std::uint64_t us;
        std::uint8_t level;
    };
    std::vector<Sample> seen;
private:
    int index_;
};

TEST_F(Fades, ALevelTenBelowItsTargetArrivesInTenSteps) {
    pc::VirtualClock clock;
    RegisterWatch watch(5 * 3);  // red of entry 5
    // A new boot starts the clock with the watch attached, so sample times can be turned straight
    // into retrace numbers.
    pc::boot(&watch, clock);
    stdpal[5] = {40, 0, 0};
    const _palette start{30, 0, 0};
    _setpalette(5, &start);
    _fade(1);
    // Step s is written at the s-th retrace and shows until the next one.
    const std::uint64_t frame = 1000000 / pc::kRetraceHz;
    int checked = 0;
    for (const auto& s : watch.seen) {
        // At 70 retraces a second a sample at 50000 us gives step 3, so the level must be 33. From
        // step 10 on it has to rest at 40.
        const std::uint64_t step = s.us * pc::kRetraceHz / 1000000;
        // Just after a retrace the new level may or may not be written yet, so the first 1000 us
        // of each period are skipped, as is the time after the last step.
        if (s.us - step * 1000000 / pc::kRetraceHz < 1000 || step > 63) continue;  // near a write
        ASSERT_EQ(s.level, 30 + std::min<std::uint64_t>(step, 10)) << "step " << step;
        ++checked;
    }
    // Makes sure the filter above did not skip nearly everything. With 250 us polls and 70
    // retraces a second it asks for more than 60 * 57 / 2 = 1710 samples.
    EXPECT_GT(checked, 60 * static_cast<int>(frame / pc::kPollSliceUs) / 2);
    EXPECT_EQ(got(5).R, 40);
}

TEST_F(Fades, EscapeHeldEndsTheProgramAtOnce) {
    _palette before[256];
    _getpalettes(0, 255, before);
    // Set directly in the key table, so the key is already down when the fade begins and not even
    // its first step may show.
    scancode[kKeyEsc] = 255;
    const auto status = gfxtest::exit_status([] { _fade(3); });
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_FALSE(pc::graphics_mode());
    EXPECT_NE(pc::text_screen().find(std::string(56, '\n')), std::string::npos) << "the farewell banner";
    for (int n = 0; n < 256; ++n) ASSERT_TRUE(same(dac_entry(n), before[n])) << "no step was shown";
}

TEST_F(Fades, EscapePressedDuringAFadeEndsIt) {
    int polls = 0;
    struct PressLater final : pc::Host {
        int* polls;
        explicit PressLater(int* p) : polls(p) {}
        void on_idle_poll(pc::Machine& m) override {
            // Equality rather than a threshold, so the key byte is sent just once.
            if (++*polls == 400) m.push_key_byte(kKeyEsc);
        }
    };
    pc::VirtualClock clock;
    PressLater host(&polls);
    pc::boot(&host, clock);
    // The boot above replaced the machine that SetUp had prepared, so the key handler and the
    // graphics mode must be set up again before the fade can notice the key.
    reset_multikey();
    openmkey();
    _setcon(0x13);
    const auto status = gfxtest::exit_status([] { _fade(2); });
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    // The way out must also take the keyboard handler down, not only leave graphics mode.
    EXPECT_FALSE(keyboard_installed());
    EXPECT_FALSE(pc::graphics_mode());
    // 400 polls of 0.25 ms: a few steps in, far from white.
    EXPECT_LT(got(0).R, 63);
}

// ---- the shimmer -----------------------------------------------------------------------------
constexpr schar kRamp[20] = {45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44};

using Shimmer = GfxTest;

TEST_F(Shimmer, TheRampIsBuiltInOneChannelAndKeptAsStandard) {
    // Colours 0, 1 and 2 pick red, green and blue. Colour 3 picks no channel, so all twenty
    // entries must be black.
    for (sint color = 0; color < 4; ++color) {
        backpal(color, 0);
        for (int i = 0; i < 20; ++i) {
            const schar r = color == 0 ? kRamp[i] : 0, g = color == 1 ? kRamp[i] : 0, b = color == 2 ? kRamp[i] : 0;
            ASSERT_TRUE(same(dac_entry(8 + i), {r, g, b})) << color << " " << i;
            ASSERT_TRUE(same(got(8 + i), {r, g, b}));
            ASSERT_TRUE(same(stdpal[8 + i], {r, g, b}));
        }
    }
    EXPECT_TRUE(same(stdpal[7], {0, 0, 0}));
    EXPECT_TRUE(same(stdpal[28], {0, 0, 0}));
}

TEST_F(Shimmer, TheRampTurnsOneEntryATickAndComesRound) {
    backpal(0, 0);
    // With op 1 the colour argument is ignored: the ramp stays red and turns by one. Entry 8 now
    // shows kRamp[1] = 44, and entry 27 shows kRamp[0] = 45.
    backpal(2, 1);
    EXPECT_EQ(got(8).R, 44);
    EXPECT_EQ(got(26).R, 44);
    EXPECT_EQ(got(27).R, 45);
    EXPECT_EQ(got(8).B, 0);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(stdpal[8 + i].R, kRamp[i]) << "the standard keeps the unturned ramp";
    // Nineteen more turns make twenty, one full round.
    for (int k = 1; k < 20; ++k) backpal(0, 1);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(got(8 + i).R, kRamp[i]);

    // If the seven turns were carried over, the new green ramp would begin at kRamp[7] = 38
    // instead of 45.
    for (int k = 0; k < 7; ++k) backpal(0, 1);
    backpal(1, 0);  // a new ramp starts unturned
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(same(got(8 + i), {0, kRamp[i], 0}));

    // Any other op writes the ramp as it stands, over whatever a fade left.
    backpal(0, 1);
    const _palette white{63, 63, 63};
    for (int n = 8; n <= 27; ++n) _setpalette(static_cast<sint>(n), &white);
    // Writes without turning: the ramp is still one turn on, so entry 8 is 44 again and entry 27
    // is 45.
    backpal(0, 7);
    EXPECT_EQ(got(8).G, 44);
    EXPECT_EQ(got(27).G, 45);
}

TEST_F(Shimmer, TheWaterTurnsTowardEntryTwoFromColoursTakenOnce) {
    const std::vector<_palette> water = varied(6, 40);
    _setpalettes(2, 7, water.data());
    // The first call takes entries 2 to 7 as the water's colours and turns them at once: entry 2
    // gets the second colour and entry 7 the first.
    wtpal();
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(same(got(2 + i), water[static_cast<std::size_t>((i + 1) % 6)])) << i;
    // Whatever the entries show later, the water goes on from its own colours.
    const _palette black{0, 0, 0};
    for (int n = 2; n <= 7; ++n) _setpalette(static_cast<sint>(n), &black);
    // Five more calls complete the round of six. The black just written must not be picked up.
    for (int k = 1; k < 6; ++k) wtpal();
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(same(got(2 + i), water[static_cast<std::size_t>(i)])) << i;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(same(dac_entry(2 + i), water[static_cast<std::size_t>(i)])) << i;

    // After the reset the next call reads the entries again, so this time the black does become
    // the water's colour.
    reset_palanim();  // a new run takes them afresh
    for (int n = 2; n <= 7; ++n) _setpalette(static_cast<sint>(n), &black);
    wtpal();
    EXPECT_TRUE(same(got(2), black));
}

}  // namespace
