// The keyboard handler: the table of held keys and the type-ahead ring that holds only the
// latest key press.
#include <string>
#include <utility>
#include <vector>

#include "platform/multikey.hpp"
#include "support/fixture.hpp"

namespace {

using pwtest::deliver;
using pwtest::press;
using pwtest::release;

class Keyboard : public pwtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        pw::openmkey();
    }
    void TearDown() override { pw::closemkey(); }
};

struct TableCase {
    const char* name;
    std::vector<std::pair<int, std::uint8_t>> before;  // entries set up first
    std::vector<std::uint8_t> bytes;                   // from the keyboard, in order
    std::vector<std::pair<int, std::uint8_t>> after;   // entries expected
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class KeyTable : public Keyboard, public ::testing::WithParamInterface<TableCase> {};

TEST_P(KeyTable, FollowsMakeAndBreak) {
    const TableCase& c = GetParam();
    for (auto [i, v] : c.before) pw::scancode[i] = v;
    for (std::uint8_t b : c.bytes) pc::machine().push_key_byte(b);
    deliver();
    for (auto [i, v] : c.after) EXPECT_EQ(pw::scancode[i], v) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, KeyTable,
    ::testing::Values(
        TableCase{"escape_press", {}, {0x01}, {{0x01, 255}}},
        TableCase{"escape_press_release", {}, {0x01, 0x81}, {{0x01, 0}}},
        TableCase{"left_and_right_held", {}, {0x4B, 0x4D}, {{0x4B, 255}, {0x4D, 255}}},
        TableCase{"one_released_of_two", {}, {0x4B, 0x4D, 0xCB}, {{0x4B, 0}, {0x4D, 255}}},
        TableCase{"repeats_keep_it_held", {}, {0x50, 0x50, 0x50, 0x50}, {{0x50, 255}}},
        // The grey arrows: the prefix is the release of entry 0x60, then the keypad's entry.
        TableCase{"grey_up", {{0x60, 255}}, {0xE0, 0x48}, {{0x48, 255}, {0x60, 0}}},
        TableCase{"grey_up_released", {{0x48, 255}}, {0xE0, 0xC8}, {{0x48, 0}}},
        // A controller reply is taken as a release too.
        TableCase{"controller_reply", {{0x7A, 255}}, {0xFA}, {{0x7A, 0}}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Keyboard, TheRingHoldsOnlyTheLatestPress) {
    press(0x1E);  // A
    deliver();
    EXPECT_NE(pc::kbhit(), 0);
    EXPECT_EQ(pc::bioskey(1), 0x1E61);
    release(0x1E);
    deliver();
    EXPECT_EQ(pc::kbhit(), 0) << "a release empties the ring";

    press(0x1E);
    press(0x30);  // B before A was read
    deliver();
    EXPECT_EQ(pc::bioskey(0), 0x3062);
    EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(Keyboard, AHeldKeysRepeatsLeaveOneCode) {
    for (int i = 0; i < 40; ++i) press(0x1E);
    deliver();
    EXPECT_EQ(pc::bioskey(0), 0x1E61);
    EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(Keyboard, TheBiosStillSeesEveryByte) {
    // The previous handler keeps the shift state: it got the bytes after ours.
    press(0x2A);  // left shift
    press(0x1E);
    deliver();
    EXPECT_EQ(pc::bioskey(0), 0x1E41);
    release(0x2A);
    deliver();
    EXPECT_EQ(pc::shift_flags() & 0x02, 0);
}

TEST(KeyboardInstall, TheTableMovesOnlyWhileInstalled) {
    pc::boot_for_test();
    pw::reset_everything();
    press(0x01);
    deliver();
    EXPECT_EQ(pw::scancode[1], 0) << "not installed yet";
    EXPECT_NE(pc::kbhit(), 0) << "the BIOS stored the key";
    pw::closemkey();  // not installed: nothing happens
    EXPECT_EQ(pc::getvect(9), pc::bios_isr09());

    pw::openmkey();
    EXPECT_TRUE(pw::keyboard_installed());
    press(0x01);
    deliver();
    EXPECT_EQ(pw::scancode[1], 255);
    pw::closemkey();
    EXPECT_FALSE(pw::keyboard_installed());
    EXPECT_EQ(pc::getvect(9), pc::bios_isr09());
    release(0x01);
    deliver();
    EXPECT_EQ(pw::scancode[1], 255) << "removed: the table keeps the last state";
}

}  // namespace
