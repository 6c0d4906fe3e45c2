// A frame through the DAC into 32-bit pixels, as the window's texture takes it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/frame.hpp"

namespace {

TEST(Dac, SixBitLevelsSpreadOverEightBits) {
    // The expected values are v * 4 + v / 16, the top two bits repeated at the bottom: 16 gives 64
    // + 1 = 65, and 63 reaches the full 255.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {31, 125}, {32, 130}, {47, 190}, {48, 195}, {63, 255}};
    for (const auto& [in, out] : cases) EXPECT_EQ(host::dac_to_8bit(static_cast<std::uint8_t>(in)), out) << in;
    // A register holds six bits; what lies above them is not a colour.
    EXPECT_EQ(host::dac_to_8bit(0x40 | 63), 255);
}

TEST(Frame, ConvertsEveryPixelThroughTheDacIntoAPitchedTexture) {
    std::vector<std::uint8_t> dac(768);
    // Red rises, blue falls and green climbs at a quarter of the speed, so swapped channels would
    // show.
    for (std::size_t i = 0; i < 256; ++i) {
        dac[i * 3] = static_cast<std::uint8_t>(i % 64);
        dac[i * 3 + 1] = static_cast<std::uint8_t>((i / 4) % 64);
        dac[i * 3 + 2] = static_cast<std::uint8_t>(63 - i % 64);
    }
    const host::ColourTable t = host::make_colour_table(dac.data());
    EXPECT_EQ(t[0], 0xFF0000FFu);
    EXPECT_EQ(t[255], 0xFFFFFF00u | host::dac_to_8bit(0));
    // Register 63 holds levels 63, 15 and 0, which become 255, 60 and 0. The layout is alpha, red,
    // green, blue from the top byte down, with alpha full.
    EXPECT_EQ(t[63], 0xFF000000u | 255u << 16 | host::dac_to_8bit(15) << 8 | 0u);

    std::vector<std::uint8_t> pixels(pc::kShownBytes);
    // The step of 31 runs through all 256 colours within a row, and neighbouring rows start on
    // different ones, so a shifted row or column is noticed.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 31 + i / 320);
    const std::size_t pitch = 1280 + 64;  // textures may pad their rows
    std::vector<std::uint8_t> out(pitch * 200, 0xAB);
    host::convert_frame(pixels.data(), t, out.data(), pitch);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            std::uint32_t v;
            // Copying the four bytes reads the pixel as a native 32-bit value without relying on
            // the buffer's alignment.
            std::memcpy(&v, &out[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * 4], 4);
            ASSERT_EQ(v, t[pixels[static_cast<std::size_t>(y * 320 + x)]]) << x << "," << y;
        }
        // The padding must keep its 0xAB: writing it would go past the pixels of the row.
        for (std::size_t pad = 1280; pad < pitch; ++pad) ASSERT_EQ(out[static_cast<std::size_t>(y) * pitch + pad], 0xAB);
    }
}

TEST(Frame, TakesTheMachinesViewAndBlanksInTextMode) {
    std::vector<std::uint8_t> pixels(pc::kShownBytes, 7), dac(768, 40);
    host::Frame f;
    f.take(pc::FrameView{pixels.data(), dac.data(), true});
    EXPECT_TRUE(f.graphics);
    EXPECT_EQ(f.pixels[63999], 7);
    EXPECT_EQ(f.dac[767], 40);
    // The same frame is reused and the view still points at the 7s and 40s, so the zeros below can
    // come only from blanking.
    f.take(pc::FrameView{pixels.data(), dac.data(), false});
    EXPECT_FALSE(f.graphics);
    EXPECT_EQ(f.pixels[0], 0);
    EXPECT_EQ(f.dac[0], 0);
}

}  // namespace
