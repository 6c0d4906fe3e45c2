// A gamepad as the keyboard: SDL's virtual joystick pressed and pushed, the bytes the game would
// get (make and break, 0xE0 before the grey keys), the stick's dead zone, plugging in and out.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "host/sdl/gamepad.hpp"

namespace {

using host::KeyByte;

class Pad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        plug();
    }
    void TearDown() override {
        pads.reset();
        SDL_Quit();
    }
    void plug() {
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        joy = SDL_JoystickOpen(index);  // the test's own handle, to move the virtual pad
        ASSERT_NE(joy, nullptr);
    }
    void unplug() {
        SDL_JoystickClose(joy);
        SDL_JoystickDetachVirtual(index);
        joy = nullptr;
    }
    // Runs SDL's events through the pads; the bytes they gave.
    std::vector<int> pump() {
        std::vector<KeyByte> out;
        SDL_GameControllerUpdate();
        SDL_PumpEvents();
        SDL_Event ev;
        while (SDL_PollEvent(&ev) != 0) pads->handle(ev, out);
        std::vector<int> bytes;
        for (const KeyByte& k : out) bytes.push_back(k.byte);
        return bytes;
    }
    std::vector<int> button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joy, b, down ? 1 : 0);
        return pump();
    }
    std::vector<int> axis(SDL_GameControllerAxis a, int v) {
        SDL_JoystickSetVirtualAxis(joy, a, static_cast<Sint16>(v));
        return pump();
    }

    std::unique_ptr<host::Gamepads> pads = std::make_unique<host::Gamepads>();
    int index = -1;
    SDL_Joystick* joy = nullptr;
};

using V = std::vector<int>;

TEST_F(Pad, ButtonsGiveTheKeysScanCodes) {
    ASSERT_EQ(pump(), V{});  // plugged in: opened, nothing pressed
    ASSERT_EQ(pads->open_count(), 1);
    const struct {
        SDL_GameControllerButton b;
        V make, brk;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_CONTROLLER_BUTTON_A, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
        {SDL_CONTROLLER_BUTTON_B, {0xE0, 0x50}, {0xE0, 0xD0}},
        {SDL_CONTROLLER_BUTTON_START, {0x1C}, {0x9C}},
        {SDL_CONTROLLER_BUTTON_BACK, {0x01}, {0x81}},
        {SDL_CONTROLLER_BUTTON_X, {}, {}},  // not bound
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.b));
        EXPECT_EQ(button(c.b, true), c.make);
        EXPECT_EQ(button(c.b, true), V{});  // still held: no repeats
        EXPECT_EQ(button(c.b, false), c.brk);
    }
}

TEST_F(Pad, TwoWaysToOneKeyMakeOnePress) {
    pump();
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_UP, true), (V{0xE0, 0x48}));
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true), V{});
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_UP, false), V{});  // A still holds Up
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, false), (V{0xE0, 0xC8}));
}

TEST_F(Pad, TheStickMovesOnlyPastItsDeadZoneAndDoesNotChatter) {
    pump();
    const int dz = host::PadConfig{}.dead_zone;
    const struct {
        int value;
        V bytes;
    } steps[] = {
        {dz / 2, {}},                 // resting a little off the middle
        {dz, {}},
        {dz + 1, {0xE0, 0x4D}},       // right
        {32767, {}},
        {dz - 1, {}},                 // wobbling at the edge: still held
        {dz + 500, {}},
        {dz * 3 / 4 - 1, {0xE0, 0xCD}},  // well back inside: up
        {-dz - 1, {0xE0, 0x4B}},      // left
        {-32768, {}},
        {dz + 1, {0xE0, 0xCB, 0xE0, 0x4D}},  // straight across: left up, right down
        {0, {0xE0, 0xCD}},
    };
    for (const auto& s : steps) EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, s.value), s.bytes) << s.value;
    EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, 32767), V{});  // not bound
}

TEST_F(Pad, UnpluggingReleasesWhatThePadHeldAndANewPadPlays) {
    pump();
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), (V{0xE0, 0x4B}));
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_START, true), (V{0x1C}));
    unplug();
    // SDL lets go of the buttons itself as the pad goes, in an order of its own.
    const V gone = pump();
    EXPECT_TRUE(gone == (V{0xE0, 0xCB, 0x9C}) || gone == (V{0x9C, 0xE0, 0xCB})) << ::testing::PrintToString(gone);
    EXPECT_EQ(pads->open_count(), 0);
    plug();
    EXPECT_EQ(pump(), V{});
    EXPECT_EQ(pads->open_count(), 1);
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, true), (V{0xE0, 0x50}));
    std::vector<KeyByte> out;
    pads->release_all(out);  // the window lost focus
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].byte, 0xD0);
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, false), V{});  // already up for the game
}

TEST_F(Pad, BindingsComeFromTheSettings) {
    pads.reset();
    host::PadConfig config;
    config.bindings = {{{host::PadSource::Kind::Button, SDL_CONTROLLER_BUTTON_X}, host::key_from_name("space")->key},
                       {{host::PadSource::Kind::AxisMinus, SDL_CONTROLLER_AXIS_LEFTY}, host::key_from_name("up")->key}};
    config.dead_zone = 20000;
    pads = std::make_unique<host::Gamepads>(config);
    SDL_JoystickDetachVirtual(index);
    SDL_JoystickClose(joy);
    plug();  // seen afresh by the new pads
    pump();
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_X, true), (V{0x39}));
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), V{});  // the defaults are gone
    EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, -15000), V{});
    EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, -21000), (V{0xE0, 0x48}));
}

TEST(PadNames, SdlsNamesAndAxesWithADirection) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"a", true}, {"dpleft", true}, {"start", true}, {"back", true}, {"leftx-", true}, {"righty+", true},
                 {"leftx", false}, {"rocket", false}, {"", false}, {"-", false}, {"a+", false}};
    for (const auto& c : cases) {
        const auto s = host::pad_source_from_name(c.name);
        EXPECT_EQ(s.has_value(), c.ok) << c.name;
        if (s) {
            EXPECT_EQ(host::pad_source_name(*s), c.name);
        }
    }
}

// The settings file's pad words are our own table: they must stay the controller library's names.
TEST(PadNames, EveryButtonAndAxisIsNamedAsTheControllerLibraryNamesIt) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const char* sdl = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
        ASSERT_NE(sdl, nullptr);
        EXPECT_EQ(host::pad_source_name({host::PadSource::Kind::Button, b}), sdl);
        EXPECT_EQ(host::pad_source_from_name(std::string(sdl)), (host::PadSource{host::PadSource::Kind::Button, b}));
        EXPECT_EQ(SDL_GameControllerGetButtonFromString(host::pad_source_name({host::PadSource::Kind::Button, b}).c_str()), b);
    }
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        const char* sdl = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a));
        ASSERT_NE(sdl, nullptr);
        EXPECT_EQ(host::pad_source_name({host::PadSource::Kind::AxisPlus, a}), std::string(sdl) + "+");
        EXPECT_EQ(host::pad_source_from_name(std::string(sdl) + "-"), (host::PadSource{host::PadSource::Kind::AxisMinus, a}));
    }
    EXPECT_EQ(host::pad_source_from_name("DPLeft"), (host::PadSource{host::PadSource::Kind::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT}));
}

// The options screen and the letter picker take their presses first: a taken press sends the
// game nothing, nor does its release; a stick held past the dead zone is one press for them; a
// key held when the bindings change goes up.
TEST_F(Pad, PressesTakenFirstSendNothingAndNewBindingsReleaseWhatWasHeld) {
    pump();
    std::vector<std::pair<std::string, bool>> seen;
    bool take = true;
    pads->set_taker([&](const host::PadSource& s, bool down) {
        seen.emplace_back(host::pad_source_name(s), down);
        return take ? host::Gamepads::Take::Ours : host::Gamepads::Take::Game;
    });
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true), V{});
    take = false;  // let go after the screen closed: still nothing for the game
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, false), V{});
    take = true;
    EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, 20000), V{});
    EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, 25000), V{});
    EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, 0), V{});
    const std::vector<std::pair<std::string, bool>> want = {{"a", true}, {"a", false}, {"leftx+", true}, {"leftx+", false}};
    EXPECT_EQ(seen, want);

    take = false;
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, true), (V{0xE0, 0x50}));
    std::vector<KeyByte> out;
    host::PadConfig none;
    none.bindings.clear();
    pads->set_config(none, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].byte, 0xD0);
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, false), V{});
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, true), V{});  // unbound now
}

// Back is held back by the options until it is let go, so that Back then Start opens them: let
// go alone, the game gets Back's key pressed and released at once; a pause or a lost pad in the
// meantime lets nothing through, so losing the window with Back down never ends the program.
TEST_F(Pad, APressHeldBackGoesToTheGameWithItsReleaseUnlessTheHostLetsGo) {
    pump();
    using Take = host::Gamepads::Take;
    pads->set_taker([](const host::PadSource& s, bool down) {
        if (host::pad_source_name(s) != "back") return Take::Game;
        return down ? Take::Ours : Take::Late;
    });
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_BACK, true), V{});
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_BACK, false), (V{0x01, 0x81}));

    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_BACK, true), V{});
    std::vector<KeyByte> out;
    pads->release_all(out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_BACK, false), V{});
}

}  // namespace
