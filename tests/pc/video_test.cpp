// Video modes, video memory and the colour registers.
#include <algorithm>

#include "pc_support.hpp"

namespace {

using pctest::PcTest;

// Checks the display side of the machine: mode switches, the graphics memory and the colour
// registers. Tests act through BIOS calls, ports and the vram pointer, then look at the result
// through dac() and the frame the machine offers for display. The colour registers form a flat
// array of 768 bytes, three for each of 256 entries, so entry n starts at offset 3n. Port writes
// depend on an index and a colour position that carry over from one write to the next.
class PcVideo : public PcTest {};

TEST_F(PcVideo, BootsInTextMode) {
    EXPECT_FALSE(pc::graphics_mode());
    // The high byte is the column count and the low byte the mode: 0x50 is 80 columns in mode 3.
    EXPECT_EQ(pc::bios_get_mode(), 0x5003);
    EXPECT_FALSE(pc::machine().frame().graphics);
    EXPECT_TRUE(std::all_of(pc::dac(), pc::dac() + 768, [](std::uint8_t v) { return v == 0; }));
}

TEST_F(PcVideo, ModeSwitches) {
    struct Case {
        std::uint8_t mode;
        std::uint16_t reply;
        bool graphics;
    };
    // The rows run in order without a boot between them, so a refused mode must report the one
    // before it: 0x12 leaves text mode 3 and 0x0D leaves graphics mode 0x13.
    const Case cases[] = {
        {0x13, 0x2813, true},
        {0x03, 0x5003, false},
        {0x12, 0x5003, false},  // not offered by this adapter: the mode stays
        {0x13, 0x2813, true},
        {0x0D, 0x2813, true},
    };
    for (const Case& c : cases) {
        pc::bios_set_mode(c.mode);
        EXPECT_EQ(pc::bios_get_mode(), c.reply) << int(c.mode);
        EXPECT_EQ(pc::graphics_mode(), c.graphics) << int(c.mode);
        EXPECT_EQ(pc::machine().frame().graphics, c.graphics) << int(c.mode);
    }
}

TEST_F(PcVideo, GraphicsModeClearsAllVideoMemory) {
    std::uint8_t* v = pc::vram();
    // A nonzero fill up to the last byte shows whether a mode switch clears everything or only the
    // visible part.
    std::fill(v, v + pc::kVideoBytes, std::uint8_t{0x5A});
    pc::bios_set_mode(3);
    EXPECT_EQ(v[pc::kVideoBytes - 1], 0x5A);  // text mode leaves the graphics memory alone
    pc::bios_set_mode(0x13);
    EXPECT_TRUE(std::all_of(v, v + pc::kVideoBytes, [](std::uint8_t b) { return b == 0; }));
    v[123] = 7;
    EXPECT_EQ(pc::machine().frame().pixels[123], 7);
    EXPECT_EQ(pc::machine().frame().dac, pc::dac());
}

TEST_F(PcVideo, DacTakesRedGreenBlueAndMovesOn) {
    pc::outportb(pc::kDacWriteIndex, 5);
    // Eight values fill entries 5 and 6 at offsets 15 to 20, then only red and green of entry 7.
    // The last two exceed six bits: 0xFF is cut to 63 and 0x40 to 0.
    const std::uint8_t writes[] = {1, 2, 3, 4, 5, 6, 0xFF, 0x40};
    for (std::uint8_t w : writes) pc::outportb(pc::kDacData, w);
    const std::uint8_t* d = pc::dac();
    EXPECT_EQ(d[15], 1);
    EXPECT_EQ(d[16], 2);
    EXPECT_EQ(d[17], 3);
    EXPECT_EQ(d[18], 4);
    EXPECT_EQ(d[19], 5);
    EXPECT_EQ(d[20], 6);
    EXPECT_EQ(d[21], 63);  // six bits only
    EXPECT_EQ(d[22], 0);
    EXPECT_EQ(d[23], 0);   // entry 7's blue not yet written
    EXPECT_EQ(d[12], 0);   // entry 4 untouched

    // A new index starts a new entry at red, whatever was left half done.
    pc::outportb(pc::kDacWriteIndex, 9);
    // Without the reset to red this byte would land in a later colour of the entry; it belongs at
    // 9 * 3 = 27.
    pc::outportb(pc::kDacData, 33);
    EXPECT_EQ(d[27], 33);
}

TEST_F(PcVideo, DacIndexWrapsFrom255To0) {
    pc::outportb(pc::kDacWriteIndex, 255);
    // Six values cover two entries: 10 to 12 fill entry 255 from offset 765, and 13 to 15 go on in
    // entry 0.
    for (std::uint8_t v = 10; v < 16; ++v) pc::outportb(pc::kDacData, v);
    const std::uint8_t* d = pc::dac();
    EXPECT_EQ(d[765], 10);
    EXPECT_EQ(d[766], 11);
    EXPECT_EQ(d[767], 12);
    EXPECT_EQ(d[0], 13);
    EXPECT_EQ(d[1], 14);
    EXPECT_EQ(d[2], 15);
}

TEST_F(PcVideo, DacReadsBackThroughItsReadIndex) {
    pc::outportb(pc::kDacWriteIndex, 200);
    for (std::uint8_t v : {7, 8, 9, 10}) pc::outportb(pc::kDacData, v);
    // Reading has its own index port. The fourth read crosses into entry 201, so reads step on by
    // colour and entry just as writes do.
    pc::outportb(0x3C7, 200);
    EXPECT_EQ(pc::inportb(pc::kDacData), 7);
    EXPECT_EQ(pc::inportb(pc::kDacData), 8);
    EXPECT_EQ(pc::inportb(pc::kDacData), 9);
    EXPECT_EQ(pc::inportb(pc::kDacData), 10);
}

TEST_F(PcVideo, BootClearsMemoryAndColours) {
    pc::bios_set_mode(0x13);
    pc::vram()[1000] = 9;
    pc::outportb(pc::kDacWriteIndex, 3);
    // Leaves entry 3 half written, at green, so the write after the boot also shows that the
    // colour position was reset.
    pc::outportb(pc::kDacData, 30);
    boot();
    EXPECT_EQ(pc::vram()[1000], 0);
    EXPECT_EQ(pc::dac()[9], 0);
    EXPECT_FALSE(pc::graphics_mode());
    pc::outportb(pc::kDacData, 20);  // the write index is back at entry 0, red
    EXPECT_EQ(pc::dac()[0], 20);
}

}  // namespace
