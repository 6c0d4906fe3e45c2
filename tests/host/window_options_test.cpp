// The options screen and the letter picker through the whole window host, on SDL's dummy video
// driver: the machine's clock standing still while the screen is open and no key reaching the
// game, a key bound on the screen working at once and handed on to be kept, and a virtual pad
// typing a name through the letter picker into the game's own keyboard handler.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/window_host.hpp"
#include "window_support.hpp"
#include "pc/pc.hpp"
#include "platform/multikey.hpp"
#include "support/env.hpp"

namespace {

using hosttest::key_event;
using hosttest::wait_ticks;

std::vector<int> received;

void record_key() { received.push_back(pc::inportb(pc::kKbdDataPort)); }

void tap(SDL_Scancode sc) {
    key_event(SDL_KEYDOWN, sc);
    key_event(SDL_KEYUP, sc);
}

struct DummyVideo {
    DummyVideo() {
        pwtest::set_env("SDL_VIDEODRIVER", "dummy");
        pwtest::set_env("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        received.clear();
    }
    ~DummyVideo() {
        pwtest::unset_env("SDL_VIDEODRIVER");
        pwtest::unset_env("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
    }
};

std::int32_t ticks_while_open = -1;
std::chrono::milliseconds open_for{0};

// Opens the screen with F1 and leaves it open; a helper closes it after a while of wall time.
// Up and Down pressed meanwhile must not reach the machine.
int open_and_wait() {
    pc::setvect(9, &record_key);
    wait_ticks(2);
    std::atomic<bool> opened{false};
    std::thread closer([&] {
        while (!opened.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the player reads the screen
        tap(SDL_SCANCODE_UP);  // the game's Turn and Drop move on the screen, and change nothing
        tap(SDL_SCANCODE_DOWN);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tap(SDL_SCANCODE_ESCAPE);
    });
    const auto wall0 = std::chrono::steady_clock::now();
    const std::int32_t t0 = pc::clock();
    tap(SDL_SCANCODE_F1);
    opened.store(true);
    // The machine comes to its polls until the window has seen F1 and stopped it; then it waits
    // there, its clock stopped, until Escape closes the screen.
    wait_ticks(1);
    ticks_while_open = pc::clock() - t0;
    open_for = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wall0);
    closer.join();
    wait_ticks(2);
    return 0;
}

TEST(WindowOptions, WhileOpenTheClockStandsStillAndNoKeyReachesTheGame) {
    DummyVideo video;
    host::WindowConfig config;
    config.size = {320, 240};
    int kept = 0;
    config.keep = [&](const host::WindowConfig&, std::string&) {
        ++kept;
        return true;
    };
    ASSERT_EQ(host::run_window(&open_and_wait, config), 0);
    ASSERT_GE(open_for.count(), 550);  // open at least the two waits of the helper
    // Twelve ticks would have gone by in that time; one at most did (the one waited for).
    EXPECT_LE(ticks_while_open, 2) << "over " << open_for.count() << " ms";
    EXPECT_TRUE(received.empty()) << received.size() << " bytes reached the game";
    EXPECT_EQ(kept, 0);  // nothing changed, nothing to keep
}

// On the screen: Tab to the keys, Enter on Left's first slot, A, Escape; then A in play.
int bind_a_to_left() {
    pc::setvect(9, &record_key);
    wait_ticks(2);
    for (SDL_Scancode sc : {SDL_SCANCODE_F1, SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN, SDL_SCANCODE_A, SDL_SCANCODE_ESCAPE})
        tap(sc);
    wait_ticks(2);  // through the pause and out again
    tap(SDL_SCANCODE_A);
    wait_ticks(3);
    return 0;
}

TEST(WindowOptions, AKeyBoundOnTheScreenWorksAtOnceAndIsHandedOnToBeKept) {
    DummyVideo video;
    host::WindowConfig config;
    config.size = {320, 240};
    std::vector<host::WindowConfig> kept;
    config.keep = [&](const host::WindowConfig& c, std::string&) {
        kept.push_back(c);
        return true;
    };
    ASSERT_EQ(host::run_window(&bind_a_to_left, config), 0);
    // A sends Left with its own code after it, as a bound key does.
    const std::vector<int> want = {0xE0, 0x4B, 0x1E, 0x9E, 0xE0, 0xCB};
    EXPECT_EQ(received, want);
    ASSERT_EQ(kept.size(), 1u);
    const std::vector<host::KeyBinding> keys = {{SDL_SCANCODE_A, host::ScanCode{0x4B, true}}};
    EXPECT_EQ(kept[0].keys, keys);
}

std::string typed_name;

// The name entry as the high-score screen reads it, through the game's own keyboard handler
// (which keeps only the latest press) and the BIOS key reader, until Enter.
int type_a_name_with_the_pad() {
    pw::openmkey();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return 3;
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    if (joy == nullptr) return 4;
    wait_ticks(4);  // the window host sees it plugged in and opens it
    // Quick presses, one after another, while the name entry reads: the picker's typing spaces
    // out what they pick, so none is lost to the next key event.
    std::thread thumb([joy] {
        for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                           SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START}) {
            SDL_JoystickSetVirtualButton(joy, b, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            SDL_JoystickSetVirtualButton(joy, b, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    });
    typed_name.clear();
    const std::int32_t give_up = pc::clock() + 200;
    while (pc::clock() < give_up) {
        if (pc::bioskey(1) == 0) continue;
        const int k = pc::bioskey(0);
        if (k == 0x1C0D) break;
        const int ch = k & 0xFF;
        if (ch >= 0x20 && ch <= 0x5F) typed_name += static_cast<char>(ch);
    }
    thumb.join();
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
    pw::closemkey();
    return pc::clock() < give_up ? 0 : 5;
}

TEST(WindowOptions, ThePadsLetterPickerTypesANameAsTheKeyboardWould) {
    DummyVideo video;
    pw::reset_multikey();
    host::WindowConfig config;
    config.size = {320, 240};
    ASSERT_EQ(host::run_window(&type_a_name_with_the_pad, config), 0);
    EXPECT_EQ(typed_name, "AB");
    pw::reset_multikey();
}

}  // namespace
