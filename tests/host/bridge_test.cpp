// The bridge between a window's thread and the machine's, with a real game thread on the real
// clock and this test as the window: frames handed over, keys delivered, a pause that holds the
// machine, a quit that ends it even while paused. Every wait is for a state, with a deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "host/bridge.hpp"
#include "host/run_program.hpp"
#include "pc/pc.hpp"

namespace {

using namespace std::chrono_literals;

// Polls until cond holds; false when the deadline passed first.
bool wait_for(const std::function<bool()>& cond, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

constexpr int kQuitStatus = 7;
std::atomic<int> g_seen{0};        // the last key code the program took, 0 for none yet
std::atomic<int> g_keys_taken{0};
// The machine's time as the program last saw it: the machine's clock is its own thread's, so
// the window's side reads it here.
std::atomic<std::uint64_t> g_machine_us{0};

void quit_handler() { pc::exit(kQuitStatus); }

// Draws colour 42 at the top left once, then takes keys until the quit comes.
int drawing_program() {
    pc::set_quit_handler(quit_handler);
    pc::bios_set_mode(0x13);
    pc::vram()[0] = 42;
    for (;;) {
        g_machine_us = pc::machine().now_us();
        if (pc::bioskey(1) != 0) {
            g_seen = pc::bioskey(0);
            ++g_keys_taken;
        }
    }
}

// Shows how many keys it took: colour 42 at the top left, one more for each key.
int counting_program() {
    pc::set_quit_handler(quit_handler);
    pc::bios_set_mode(0x13);
    pc::vram()[0] = 42;
    for (;;) {
        if (pc::bioskey(1) != 0) {
            g_seen = pc::bioskey(0);
            pc::vram()[0] = static_cast<std::uint8_t>(42 + ++g_keys_taken);
        }
    }
}

// What bounds the machine's naps, as it sees it at its polls: before a key, once it took one, and
// a while after (on the machine's thread: the bridge's machine side is that thread's own).
host::Bridge* g_bridge = nullptr;
std::atomic<std::uint64_t> g_bound_before{0}, g_bound_after_key{0}, g_bound_later{0};

int nap_bound_program() {
    pc::set_quit_handler(quit_handler);
    g_bound_before = g_bridge->next_input_us();
    while (pc::bioskey(1) == 0) {
    }
    (void)pc::bioskey(0);
    const std::uint64_t at = pc::machine().now_us();
    g_bound_after_key = g_bridge->next_input_us() - at;
    while (pc::machine().now_us() < at + 50000) (void)pc::bioskey(1);  // 50 ms of the machine's time
    g_bound_later = g_bridge->next_input_us();
    ++g_keys_taken;
    for (;;) (void)pc::bioskey(1);
}

// The window's side of one run: the bridge, the clock, and the machine's thread.
class BridgeRun : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = 0;
        g_keys_taken = 0;
    }
    void start(bool tap_assist = false, int (*program)() = drawing_program) {
        bridge.set_tap_assist(tap_assist);
        game = std::thread([this, program] {
            result = host::run_program(bridge, clock, program, 0);
        });
    }
    void TearDown() override {
        bridge.quit();
        if (game.joinable()) game.join();
    }
    void send(std::vector<host::KeyByte> keys) { bridge.send_keys(keys); }

    pc::RealClock clock;
    host::Bridge bridge{clock};
    std::thread game;
    host::RunResult result;
};

const std::vector<host::KeyByte> kTapA = {{0x1E, 'a'}, {0x9E, 0}};
constexpr int kKeyCodeA = 0x1E61;

TEST_F(BridgeRun, TheMachineLeavesItsPictureBeforeANapAndOnRequest) {
    start();
    host::Frame f;
    // Nobody asked: the machine leaves what it shows before it naps in its key loop.
    ASSERT_TRUE(wait_for([&] { return bridge.take_frame(f) && f.graphics && f.pixels[0] == 42; }));
    EXPECT_FALSE(bridge.take_frame(f)) << "a frame is handed over once";
    bridge.request_frame();
    ASSERT_TRUE(wait_for([&] { return bridge.take_frame(f); }));
    EXPECT_EQ(f.pixels[0], 42);
}

TEST_F(BridgeRun, ANewPictureNudgesTheWindowOnlyWhenItAskedToBeNudged) {
    std::atomic<int> nudges{0};
    bridge.watch_frames([&] { ++nudges; });
    EXPECT_FALSE(bridge.arm_nudge()) << "nothing is waiting before the machine runs";
    start(false, counting_program);
    host::Frame f;
    // The first picture: one nudge, the frame waiting until it is taken.
    ASSERT_TRUE(wait_for([&] { return nudges == 1 && bridge.frame_waiting(); }));
    ASSERT_TRUE(bridge.take_frame(f));
    EXPECT_EQ(f.pixels[0], 42);
    EXPECT_FALSE(bridge.frame_waiting());
    // Not asked for: the machine still leaves the new picture, and says nothing.
    send(kTapA);
    ASSERT_TRUE(wait_for([&] { return bridge.frame_waiting(); }));
    EXPECT_EQ(nudges, 1);
    // Asking while one waits: told at once, and no nudge for that frame.
    EXPECT_TRUE(bridge.arm_nudge());
    ASSERT_TRUE(bridge.take_frame(f));
    EXPECT_EQ(f.pixels[0], 43);
    EXPECT_EQ(nudges, 1);
    // Asked with nothing waiting: the next picture nudges, once.
    EXPECT_FALSE(bridge.arm_nudge());
    send(kTapA);
    ASSERT_TRUE(wait_for([&] { return nudges == 2; }));
    ASSERT_TRUE(bridge.take_frame(f));
    EXPECT_EQ(f.pixels[0], 44);
    send(kTapA);
    ASSERT_TRUE(wait_for([&] { return bridge.frame_waiting(); }));
    EXPECT_EQ(nudges, 2) << "one nudge an arming";
}

TEST_F(BridgeRun, KeysReachTheProgramInOrderWithTheirCharacters) {
    start();
    send(kTapA);
    ASSERT_TRUE(wait_for([] { return g_keys_taken == 1; }));
    EXPECT_EQ(g_seen, kKeyCodeA);
    send({{0x39, ' '}, {0xB9, 0}, {0x1E, 'a'}, {0x9E, 0}});
    ASSERT_TRUE(wait_for([] { return g_keys_taken == 3; }));
    EXPECT_EQ(g_seen, kKeyCodeA);
}

TEST_F(BridgeRun, APauseStopsTheClockAndHoldsKeysUntilTheResume) {
    start();
    host::Frame f;
    ASSERT_TRUE(wait_for([&] { return bridge.take_frame(f); }));  // the program is in its key loop
    bridge.pause();
    send(kTapA);
    // The machine stops at its next poll: its time stands still from then on.
    const auto unchanged_for = [](std::chrono::milliseconds span) {
        const std::uint64_t before = g_machine_us;
        const auto later = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < later) std::this_thread::yield();
        return g_machine_us == before;
    };
    ASSERT_TRUE(wait_for([&] { return unchanged_for(20ms); })) << "the machine's clock runs while paused";
    const std::uint64_t at = g_machine_us;
    EXPECT_TRUE(unchanged_for(20ms)) << "the machine's clock runs while paused";
    EXPECT_EQ(g_keys_taken, 0);
    bridge.resume();
    ASSERT_TRUE(wait_for([] { return g_keys_taken == 1; }));
    // The program tells its time again at the next turn of its loop, after the key.
    EXPECT_TRUE(wait_for([&] { return g_machine_us > at; })) << "the machine's clock stays stopped after the resume";
}

// What a key changes may be drawn some milliseconds of the machine's time after the key (at the
// program's next frame): the machine must not first sleep its usual stretch of ten, or the change
// shows that much later (one Up in about fifteen took 11-12 ms instead of 1).
TEST_F(BridgeRun, AfterAKeyTheMachineNapsOnlyShortlyForAWhile) {
    g_bridge = &bridge;
    start(false, nap_bound_program);
    send(kTapA);
    ASSERT_TRUE(wait_for([] { return g_keys_taken == 1; }));
    EXPECT_EQ(g_bound_before, UINT64_MAX);
    EXPECT_LE(g_bound_after_key, 1000u);
    EXPECT_EQ(g_bound_later, UINT64_MAX);
    g_bridge = nullptr;
}

TEST(Bridge, AQuitEndsTheProgramThroughItsQuitHandlerEvenWhilePaused) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        pc::RealClock clock;
        host::Bridge bridge(clock);
        host::RunResult result;
        std::thread game([&] { result = host::run_program(bridge, clock, drawing_program, 0); });
        host::Frame f;
        const bool running = wait_for([&] { return bridge.take_frame(f); });
        if (paused) bridge.pause();
        bridge.quit();
        game.join();  // a quit that did not reach the machine hangs here
        ASSERT_TRUE(running);
        EXPECT_EQ(result.status, kQuitStatus);
        EXPECT_TRUE(result.text.empty());
    }
}

TEST_F(BridgeRun, WithTheTapAssistAQuickSidewaysTapStillReachesTheProgram) {
    start(true);
    send({{0xE0, 0}, {0x4B, 0}, {0xE0, 0}, {0xCB, 0}});  // Left down and up at once
    ASSERT_TRUE(wait_for([] { return g_keys_taken == 1; }));
    EXPECT_EQ(g_seen, 0x4B00);
}

}  // namespace
