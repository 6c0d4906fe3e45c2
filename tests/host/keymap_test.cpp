// The key table as the replay scripts use it: key names, the US keys that type a character, and
// the bytes a make and a break put on the wire.
#include <gtest/gtest.h>

#include <vector>

#include "host/keymap.hpp"

namespace {

using host::ScanCode;

// Takes just the first n bytes of the array, so comparing the vectors checks the length as well as
// the values.
std::vector<int> bytes(const host::KeyBytes& b) { return std::vector<int>(b.bytes, b.bytes + b.n); }

// A break is the make with 0x80 added to its last byte, while the 0xE0 prefix stays as it is: left
// is E0 4B, then E0 CB. A ch of 0 means that the key gives no character.
struct NameCase {
    const char* name;
    std::vector<int> make, brk;
    int ch;
};

TEST(KeyNames, GiveTheSet1BytesAndTheCharacter) {
    const NameCase cases[] = {
        {"esc", {0x01}, {0x81}, 0},
        {"enter", {0x1C}, {0x9C}, 0},
        {"backspace", {0x0E}, {0x8E}, 0},
        {"tab", {0x0F}, {0x8F}, 0},
        {"space", {0x39}, {0xB9}, ' '},
        {"left", {0xE0, 0x4B}, {0xE0, 0xCB}, 0},
        {"right", {0xE0, 0x4D}, {0xE0, 0xCD}, 0},
        {"up", {0xE0, 0x48}, {0xE0, 0xC8}, 0},
        {"down", {0xE0, 0x50}, {0xE0, 0xD0}, 0},
        {"f1", {0x3B}, {0xBB}, 0},
        {"f10", {0x44}, {0xC4}, 0},
        {"f11", {0x57}, {0xD7}, 0},
        {"f12", {0x58}, {0xD8}, 0},
        {"a", {0x1E}, {0x9E}, 'a'},
        {"m", {0x32}, {0xB2}, 'm'},
        {"q", {0x10}, {0x90}, 'q'},
        {"z", {0x2C}, {0xAC}, 'z'},
        {"1", {0x02}, {0x82}, '1'},
        {"9", {0x0A}, {0x8A}, '9'},
        {"0", {0x0B}, {0x8B}, '0'},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto k = host::key_from_name(c.name);
        // Guards the uses of k below. It leaves the whole test, so the names after a missing one
        // go unchecked in that run.
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(bytes(host::make_bytes(k->key)), c.make);
        EXPECT_EQ(bytes(host::break_bytes(k->key)), c.brk);
        EXPECT_EQ(k->ch, c.ch);
        // The name and the physical key lead to the same place in the one table.
        EXPECT_EQ(host::set1_from_usb(k->usage), k->key);
    }
}

// Names are matched exactly and in lower case: "Esc" and "A" are refused although "esc" and "a"
// are known. "f0" and "f13" lie just outside the function keys.
TEST(KeyNames, OnlyTheScriptNamesAreKnown) {
    for (const char* bad : {"", "Esc", "ENTER", "escape", "f13", "f0", "kp1", "shift", "lshift", "aa", "-", "A"})
        EXPECT_FALSE(host::key_from_name(bad).has_value()) << "'" << bad << "'";
}

// The key to press for c, and whether Shift must be held: '!' is the key of '1', 0x02, with Shift.
struct TypeCase {
    char c;
    ScanCode key;
    bool shift;
};

TEST(UsLayout, TypesEveryPrintableCharacter) {
    const TypeCase cases[] = {
        {'a', {0x1E, false}, false}, {'A', {0x1E, false}, true},  {'z', {0x2C, false}, false},
        {'Z', {0x2C, false}, true},  {'0', {0x0B, false}, false}, {')', {0x0B, false}, true},
        {'1', {0x02, false}, false}, {'!', {0x02, false}, true},  {' ', {0x39, false}, false},
        {'-', {0x0C, false}, false}, {'_', {0x0C, false}, true},  {'\\', {0x2B, false}, false},
        {'|', {0x2B, false}, true},  {'`', {0x29, false}, false}, {'~', {0x29, false}, true},
        {'.', {0x34, false}, false}, {'>', {0x34, false}, true},  {'/', {0x35, false}, false},
        {'?', {0x35, false}, true},  {'"', {0x28, false}, true},  {'\'', {0x28, false}, false},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.c));
        const auto k = host::us_key_for_char(c.c);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->key, c.key);
        EXPECT_EQ(k->shift, c.shift);
    }
    // The table above checks chosen keys; this asks merely that all 95 characters from 0x20 to
    // 0x7E have one. The counter is an int, cast at the call.
    for (int c = 0x20; c <= 0x7E; ++c) EXPECT_TRUE(host::us_key_for_char(static_cast<char>(c)).has_value()) << c;
    // Tab and newline have no entry here, though the keys "tab" and "enter" exist by name. Where
    // char is signed, 0x80 and 0xE1 arrive as negative numbers, so the lookup must refuse those
    // too and not use them as an index.
    for (int c : {0x00, 0x09, 0x0A, 0x1F, 0x7F, 0x80, 0xE1})
        EXPECT_FALSE(host::us_key_for_char(static_cast<char>(c)).has_value()) << c;
}

// The input is the character without Shift. Space has no other form and 'A' is a capital already,
// so both come back unchanged.
TEST(UsLayout, ShiftMapOfTheWindowHost) {
    const std::pair<char, char> cases[] = {{'a', 'A'}, {'q', 'Q'}, {'1', '!'}, {'2', '@'}, {'0', ')'},
                                           {'=', '+'}, {';', ':'}, {'/', '?'}, {' ', ' '}, {'A', 'A'}};
    for (const auto& [in, out] : cases) EXPECT_EQ(host::us_shifted(in), out) << in;
}

}  // namespace

namespace {

// There is no break column, as break_bytes works from the same ScanCode and is checked with the
// key names above.
struct WebCase {
    const char* code;
    std::vector<int> make;
};

// The browser's names for keys lead to the same bytes as the window's scan codes.
TEST(WebKeyCodes, GiveTheSet1BytesOfTheSamePhysicalKey) {
    const WebCase cases[] = {
        {"Escape", {0x01}},          {"Enter", {0x1C}},          {"NumpadEnter", {0xE0, 0x1C}},
        {"Backspace", {0x0E}},       {"Space", {0x39}},          {"ArrowLeft", {0xE0, 0x4B}},
        {"ArrowRight", {0xE0, 0x4D}}, {"ArrowUp", {0xE0, 0x48}},  {"ArrowDown", {0xE0, 0x50}},
        {"KeyA", {0x1E}},            {"KeyZ", {0x2C}},           {"Digit1", {0x02}},
        {"Digit0", {0x0B}},          {"F1", {0x3B}},             {"F12", {0x58}},
        {"ShiftLeft", {0x2A}},       {"ShiftRight", {0x36}},     {"ControlRight", {0xE0, 0x1D}},
        {"IntlBackslash", {0x56}},   {"Backslash", {0x2B}},      {"Numpad7", {0x47}},
    };
    for (const WebCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Two lookups in a row, browser name to USB usage and usage to set 1 code, each of which
        // can come back empty. Both are asserted before use, so a failure tells which step lacks
        // the key.
        const auto usage = host::usage_from_web_code(c.code);
        ASSERT_TRUE(usage.has_value());
        const auto key = host::set1_from_usb(*usage);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(bytes(host::make_bytes(*key)), c.make);
    }
    // The match is on the whole name, case included: "keya", "Key" without its letter and
    // "ArrowLeft " with a trailing space all fail. "PrintScreen" is a genuine browser name that
    // has no mapping here.
    for (const char* bad : {"", "keya", "Key", "PrintScreen", "Unidentified", "ArrowLeft ", "MediaPlayPause"})
        EXPECT_FALSE(host::usage_from_web_code(bad).has_value()) << "'" << bad << "'";
}

}  // namespace
