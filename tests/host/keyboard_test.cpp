// The window's keys as a PC keyboard sends them: set 1 makes and breaks, 0xE0 for the grey keys,
// typematic repeats, the layout's characters, and no key left held when the window loses focus.
#include <gtest/gtest.h>

#include <vector>

#include "host/sdl/keyboard.hpp"

namespace {

using host::KeyByte;

std::vector<int> bytes_of(const std::vector<KeyByte>& v) {
    std::vector<int> out;
    for (const KeyByte& k : v) out.push_back(k.byte);
    return out;
}

TEST(WindowKeys, PhysicalKeysGiveTheirSet1Codes) {
    const struct {
        SDL_Scancode sc;
        std::vector<int> make, brk;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        {SDL_SCANCODE_A, {0x1E}, {0x9E}},
        {SDL_SCANCODE_Q, {0x10}, {0x90}},
        {SDL_SCANCODE_1, {0x02}, {0x82}},
        {SDL_SCANCODE_0, {0x0B}, {0x8B}},
        {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
        {SDL_SCANCODE_BACKSPACE, {0x0E}, {0x8E}},
        {SDL_SCANCODE_TAB, {0x0F}, {0x8F}},
        {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
        {SDL_SCANCODE_GRAVE, {0x29}, {0xA9}},
        {SDL_SCANCODE_BACKSLASH, {0x2B}, {0xAB}},
        {SDL_SCANCODE_NONUSHASH, {0x2B}, {0xAB}},
        {SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0xD6}},
        {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
        {SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
        {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
        {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {SDL_SCANCODE_LALT, {0x38}, {0xB8}},
        {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        {SDL_SCANCODE_CAPSLOCK, {0x3A}, {0xBA}},
        {SDL_SCANCODE_F1, {0x3B}, {0xBB}},
        {SDL_SCANCODE_F10, {0x44}, {0xC4}},
        {SDL_SCANCODE_F11, {0x57}, {0xD7}},
        {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
        {SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
        {SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
        {SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
        {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        {SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
        {SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
        {SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
        {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        {SDL_SCANCODE_KP_8, {0x48}, {0xC8}},  // the keypad's own arrows have no prefix
        {SDL_SCANCODE_KP_0, {0x52}, {0xD2}},
        {SDL_SCANCODE_KP_PERIOD, {0x53}, {0xD3}},
        {SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
        {SDL_SCANCODE_NUMLOCKCLEAR, {0x45}, {0xC5}},
        {SDL_SCANCODE_LGUI, {0xE0, 0x5B}, {0xE0, 0xDB}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.sc));
        host::Keyboard kb;
        std::vector<KeyByte> out;
        kb.key_down(c.sc, SDLK_UNKNOWN, KMOD_NONE, out);
        EXPECT_EQ(bytes_of(out), c.make);
        out.clear();
        kb.key_up(c.sc, out);
        EXPECT_EQ(bytes_of(out), c.brk);
    }
}

TEST(WindowKeys, KeysAPcDoesNotHaveSendNothing) {
    host::Keyboard kb;
    std::vector<KeyByte> out;
    for (SDL_Scancode sc : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_MUTE, SDL_SCANCODE_AC_BACK,
                            static_cast<SDL_Scancode>(SDL_NUM_SCANCODES - 1)}) {
        kb.key_down(sc, SDLK_UNKNOWN, KMOD_NONE, out);
        kb.key_up(sc, out);
    }
    EXPECT_TRUE(out.empty());
}

TEST(WindowKeys, TheCharacterGoesWithTheScanByteNotThePrefix) {
    host::Keyboard kb;
    std::vector<KeyByte> out;
    kb.key_down(SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, out);  // an AZERTY layout: the Q key types a
    kb.key_down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, out);
    kb.key_down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, out);
    const std::vector<KeyByte> want = {{0x10, 'a'}, {0xE0, 0}, {0x1C, 0}, {0x1C, 0}};
    EXPECT_EQ(out, want);
}

TEST(WindowKeys, RepeatsAreMakesAndOnlyHeldKeysGoUp) {
    host::Keyboard kb;
    std::vector<KeyByte> out;
    kb.key_down(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, out);
    kb.key_down(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, out);  // SDL's repeat while held
    kb.key_up(SDL_SCANCODE_LEFT, out);
    kb.key_up(SDL_SCANCODE_LEFT, out);  // already up
    kb.key_up(SDL_SCANCODE_X, out);     // went down before the window had the keyboard
    EXPECT_EQ(bytes_of(out), (std::vector<int>{0xE0, 0x4B, 0xE0, 0x4B, 0xE0, 0xCB}));
}

TEST(WindowKeys, LosingFocusReleasesEveryHeldKey) {
    host::Keyboard kb;
    std::vector<KeyByte> out;
    kb.key_down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE, out);
    kb.key_down(SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_LSHIFT, out);
    kb.key_down(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, out);
    kb.key_up(SDL_SCANCODE_A, out);
    out.clear();
    kb.release_all(out);
    EXPECT_EQ(bytes_of(out), (std::vector<int>{0xE0, 0xD0, 0xAA}));
    out.clear();
    kb.release_all(out);  // nothing is held any more
    kb.key_up(SDL_SCANCODE_DOWN, out);
    EXPECT_TRUE(out.empty());
}

TEST(WindowKeys, ABoundKeySendsItsTargetsCodesThenItsOwnSoItStillTypesItsLetter) {
    host::Keyboard kb;
    kb.bind(SDL_SCANCODE_A, {0x4B, true});   // a: Left
    kb.bind(SDL_SCANCODE_SPACE, {0x50, true});  // space: Down
    kb.bind(SDL_SCANCODE_Q, {0x01, false});  // q: Escape
    std::vector<KeyByte> out;
    kb.key_down(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, out);
    kb.key_down(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, out);
    kb.key_up(SDL_SCANCODE_A, out);
    kb.key_down(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, out);  // the arrows themselves are as they were
    kb.key_down(SDL_SCANCODE_Q, SDLK_q, KMOD_LSHIFT, out);
    kb.release_all(out);
    const std::vector<KeyByte> want = {
        {0xE0, 0}, {0x4B, 0}, {0x1E, 'a'},             // a down
        {0xE0, 0}, {0x50, 0}, {0x39, ' '},             // space down
        {0x9E, 0}, {0xE0, 0}, {0xCB, 0},               // a up
        {0xE0, 0}, {0x4B, 0},                          // Left down
        {0x01, 0}, {0x10, 'Q'},                        // q down
        {0x90, 0}, {0x81, 0},                          // and everything up as the window goes
        {0xB9, 0}, {0xE0, 0}, {0xD0, 0},
        {0xE0, 0}, {0xCB, 0}};
    EXPECT_EQ(out, want);
}

TEST(WindowKeys, LayoutCharacters) {
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        int ch;
    } cases[] = {
        {SDLK_a, KMOD_NONE, 'a'},
        {SDLK_a, KMOD_LSHIFT, 'A'},
        {SDLK_a, KMOD_CAPS, 'A'},
        {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, 'a'},
        {SDLK_1, KMOD_NONE, '1'},
        {SDLK_1, KMOD_LSHIFT, '!'},
        {SDLK_1, KMOD_CAPS, '1'},  // Caps Lock is for letters
        {SDLK_SLASH, KMOD_RSHIFT, '?'},
        {SDLK_SPACE, KMOD_NONE, ' '},
        {SDLK_a, KMOD_LCTRL, 0},   // the BIOS makes its own codes for Ctrl and Alt
        {SDLK_a, KMOD_RALT, 0},
        {SDLK_RETURN, KMOD_NONE, 0},
        {SDLK_BACKSPACE, KMOD_NONE, 0},
        {SDLK_ESCAPE, KMOD_NONE, 0},
        {SDLK_TAB, KMOD_NONE, 0},
        {SDLK_DELETE, KMOD_NONE, 0},
        {SDLK_UP, KMOD_NONE, 0},
        {SDLK_KP_7, KMOD_NUM, 0},
        {SDLK_F1, KMOD_NONE, 0},
        {0xE9, KMOD_NONE, 0x82},    // é on a French layout, in code page 437
        {0xE4, KMOD_LSHIFT, 0x8E},  // Ä
        {0xE0, KMOD_LSHIFT, 0x85},  // À is not in the PC's set: the small letter
        {0xDF, KMOD_NONE, 0xE1},    // ß
        {0xA3, KMOD_NONE, 0x9C},    // £
        {0x20AC, KMOD_NONE, 0},     // € is not in the PC's set either
    };
    for (const auto& c : cases) EXPECT_EQ(host::layout_char(c.key, c.mod), c.ch) << c.key << " mod " << c.mod;
}

}  // namespace
