// Pads and keys through the whole window host: SDL's virtual pad plugged in while a program runs
// on the emulated PC, its buttons and stick pressed; key events as the window system sends them,
// with a bound key, the window's own keys and the tap assist; and the very bytes the program's
// keyboard handler reads from port 0x60, in order. SDL's dummy video driver, asked for by name.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "host/sdl/window_host.hpp"
#include "window_support.hpp"
#include "pc/pc.hpp"
#include "support/env.hpp"

namespace {

using hosttest::key_event;
using hosttest::wait_ticks;

std::vector<int> received;
std::vector<std::uint64_t> received_at;  // emulated microseconds

void record_key() {
    received.push_back(pc::inportb(pc::kKbdDataPort));
    received_at.push_back(pc::machine().now_us());
}

// Plays the pad as a player would, a few ticks between moves, while the window host runs.
int play_the_pad() {
    pc::setvect(9, &record_key);
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return 3;
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    if (joy == nullptr) return 4;
    wait_ticks(4);  // the window host sees it plugged in and opens it
    const auto button = [&](SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joy, b, down ? 1 : 0);
        wait_ticks(2);
    };
    const auto stick = [&](int v) {
        SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(v));
        wait_ticks(2);
    };
    button(SDL_CONTROLLER_BUTTON_START, true);
    button(SDL_CONTROLLER_BUTTON_START, false);
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    stick(3000);   // inside the dead zone
    stick(30000);
    stick(31000);  // further the same way: nothing new
    stick(0);
    button(SDL_CONTROLLER_BUTTON_BACK, true);  // held back until let go: Start might still join it
    button(SDL_CONTROLLER_BUTTON_BACK, false);
    button(SDL_CONTROLLER_BUTTON_A, true);
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);  // unplugged with A held: A goes up
    wait_ticks(3);
    return 0;
}

TEST(WindowPad, APadsButtonsAndStickReachTheProgramAsKeyboardBytes) {
    pwtest::set_env("SDL_VIDEODRIVER", "dummy");
    // A dummy window never has the keyboard's focus, and SDL keeps pads quiet for windows
    // in the background unless told otherwise.
    pwtest::set_env("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    received.clear();
    host::WindowConfig config;
    config.size = {320, 240};
    const int status = host::run_window(&play_the_pad, config);
    pwtest::unset_env("SDL_VIDEODRIVER");
    pwtest::unset_env("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
    ASSERT_EQ(status, 0);
    const std::vector<int> want = {0x1C, 0x9C, 0xE0, 0x4B, 0xE0, 0xCB, 0xE0, 0x4D, 0xE0, 0xCD, 0x01, 0x81, 0xE0, 0x48, 0xE0, 0xC8};
    EXPECT_EQ(received, want);
}


// Keys as the window system gives them: a tap of Left with press and release together, F11,
// then a tap of the bound key D.
int tap_the_keys() {
    pc::setvect(9, &record_key);
    wait_ticks(2);
    key_event(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
    key_event(SDL_KEYUP, SDL_SCANCODE_LEFT);
    wait_ticks(4);
    key_event(SDL_KEYDOWN, SDL_SCANCODE_F11);  // the window's own: never the program's
    key_event(SDL_KEYUP, SDL_SCANCODE_F11);
    wait_ticks(2);
    key_event(SDL_KEYDOWN, SDL_SCANCODE_D);
    key_event(SDL_KEYUP, SDL_SCANCODE_D);
    wait_ticks(4);
    return 0;
}

TEST(WindowKeysToTheMachine, ATapOfLeftIsHeldDownForTwoTicksOnlyWithTheTapAssist) {
    pwtest::set_env("SDL_VIDEODRIVER", "dummy");
    for (const bool assist : {false, true}) {
        SCOPED_TRACE(assist ? "assist on" : "assist off");
        received.clear();
        received_at.clear();
        host::WindowConfig config;
        config.size = {320, 240};
        config.tap_assist = assist;
        config.keys = {{SDL_SCANCODE_D, host::ScanCode{0x4D, true}}};  // d: Right
        ASSERT_EQ(host::run_window(&tap_the_keys, config), 0);
        const std::vector<int> want = {0xE0, 0x4B, 0xE0, 0xCB, 0xE0, 0x4D, 0x20, 0xA0, 0xE0, 0xCD};
        ASSERT_EQ(received, want);
        const std::uint64_t left_down_us = received_at[3] - received_at[1];
        const std::uint64_t two_ticks = pc::tick_start_us(2);
        if (assist) {
            EXPECT_GE(left_down_us, two_ticks - pc::tick_start_us(1));  // into the second tick after
            EXPECT_LE(left_down_us, two_ticks + 20000);
        } else {
            EXPECT_LT(left_down_us, 20000u);  // the window system's own: the two came together
        }
    }
    pwtest::unset_env("SDL_VIDEODRIVER");
}

}  // namespace
