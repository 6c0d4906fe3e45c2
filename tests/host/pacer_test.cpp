// When the window presents, on made-up clocks: a display whose vsync holds each present, one that
// only says so, none at all, stalls, and displays faster than the machine's retrace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "host/pacer.hpp"

namespace {

using host::Pacer;
using std::chrono::microseconds;
using std::chrono::nanoseconds;
using T = Pacer::Clock::time_point;

constexpr nanoseconds k60Hz{16666667};
const T kStart = T{} + std::chrono::seconds(100);

TEST(Pacer, PresentsOnceEveryFewRefreshesOnFastDisplays) {
    const struct {
        int hz;
        int refreshes;
    } cases[] = {{60, 1}, {75, 1}, {100, 1}, {120, 2}, {144, 2}, {165, 2}, {240, 3}, {0, 1}};
    for (const auto& c : cases) {
        const nanoseconds period = c.hz > 0 ? nanoseconds(1000000000LL / c.hz) : nanoseconds(0);
        const Pacer p(period, false);
        EXPECT_EQ(p.step(), (c.hz > 0 ? period : k60Hz) * c.refreshes) << c.hz << " Hz";
    }
}

TEST(Pacer, WithoutVsyncATimerKeepsTheBeatAndNeverRacesToCatchUp) {
    Pacer p(k60Hz, false);
    p.presented(kStart);
    EXPECT_EQ(p.due(), kStart + k60Hz);
    // On time, a little late, or with nothing to draw: the beat stays where it was.
    p.presented(p.due() + microseconds(300));
    EXPECT_EQ(p.due(), kStart + 2 * k60Hz);
    p.skipped(p.due());
    EXPECT_EQ(p.due(), kStart + 3 * k60Hz);
    // After a stall longer than a refresh the next present is one refresh on, not a burst.
    const T late = p.due() + std::chrono::milliseconds(100);
    p.presented(late);
    EXPECT_EQ(p.due(), late + k60Hz);
}

// Presents one after another, each asked for when due; a present returns at the next refresh
// when vsync holds, at once when it does not.
T run_presents(Pacer& p, int n, bool holds) {
    T now = kStart;
    for (int i = 0; i < n; ++i) {
        now = std::max(now, p.due()) + microseconds(100);
        if (holds) now = kStart + ((now - kStart) / k60Hz + 1) * k60Hz;
        p.presented(now);
    }
    return now;
}

TEST(Pacer, TrustsAVsyncThatHoldsThePresents) {
    Pacer p(k60Hz, true);
    const T last = run_presents(p, 40, true);
    EXPECT_TRUE(p.vsync());
    // Due a little before the next refresh, so that the present is there to wait for it.
    EXPECT_LT(p.due(), last + k60Hz);
    EXPECT_GT(p.due(), last + k60Hz * 3 / 4);
}

TEST(Pacer, FindsOutAVsyncThatDoesNotHold) {
    Pacer p(k60Hz, true);
    const T last = run_presents(p, 40, false);
    EXPECT_FALSE(p.vsync());
    EXPECT_LE(p.due(), last + k60Hz);  // on the timer from then on
    // The presents kept their pace on the timer after the probe, not back to back.
    const T before = p.due();
    p.presented(before);
    EXPECT_EQ(p.due(), before + k60Hz);
}

TEST(Pacer, AFrameWithNothingNewStartsTheProbeAgain) {
    // The probe counts only presents that follow one another: skipped ones in between, as at a
    // still picture, never make a held vsync look like none.
    Pacer p(k60Hz, true);
    T now = kStart;
    for (int i = 0; i < 100; ++i) {
        now += k60Hz;
        p.presented(now);
        now += k60Hz * 3;
        p.skipped(now);
    }
    EXPECT_TRUE(p.vsync());
}

}  // namespace
