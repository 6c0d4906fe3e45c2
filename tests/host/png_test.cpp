// The screen pictures on disk: indexed, 320 x 200, every index as it was, the DAC spread to 8 bits.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "host/png_writer.hpp"
#include "host_support.hpp"
#include "support/fixture.hpp"

namespace {

// Writes a frame to a PNG file, reads it back and compares it with the frame still in memory. The
// frames come from one maker, whose pattern gives the pixels and the palette known, varied values.
// Names handed to the writer are relative while the reads go through the TempDir, so the TempDir
// must exist before the first write. A write that fails has to give false and a reason, and make
// no folder.
host::Frame test_frame() {
    host::Frame f;
    f.graphics = true;
    // Since 7 is odd, 256 neighbouring pixels of a row take 256 different indices, so an index
    // changed on the way shows up.
    for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 0xFF);
    for (std::size_t i = 0; i < f.dac.size(); ++i) f.dac[i] = static_cast<std::uint8_t>((i * 5) % 64);
    return f;
}

TEST(PngWriter, WritesTheIndicesAndTheScaledPalette) {
    pwtest::TempDir dir;
    host::Frame f = test_frame();
    // The ends of the scale and the levels where v / 16 steps.
    const std::array<std::pair<int, int>, 7> levels{{{0, 0}, {1, 4}, {15, 60}, {16, 65}, {32, 130}, {48, 195}, {63, 255}}};
    // Entry i has its green byte at i * 3 + 1; level 16 put there must come back as 16 * 4 + 16 /
    // 16 = 65.
    for (std::size_t i = 0; i < levels.size(); ++i) f.dac[i * 3 + 1] = static_cast<std::uint8_t>(levels[i].first);
    std::string why;
    ASSERT_TRUE(host::write_frame_png("f.png", f, &why)) << why;

    const hosttest::Png p = hosttest::read_png(dir.path() / "f.png");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(p.bit_depth, 8);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 200);
    ASSERT_EQ(p.rgb.size(), 768u);
    for (std::size_t i = 0; i < 768; ++i) EXPECT_EQ(p.rgb[i], f.dac[i] * 4 + f.dac[i] / 16) << i;
    for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(p.rgb[i * 3 + 1], levels[i].second) << levels[i].first;
    ASSERT_EQ(p.index.size(), f.pixels.size());
    EXPECT_TRUE(std::equal(p.index.begin(), p.index.end(), f.pixels.begin()));
}

TEST(PngWriter, TextModeFramesAreBlack) {
    pwtest::TempDir dir;
    host::Frame f = test_frame();
    f.blank();
    ASSERT_TRUE(host::write_frame_png("t.png", f, nullptr));
    const hosttest::Png p = hosttest::read_png(dir.path() / "t.png");
    ASSERT_TRUE(p.ok);
    for (std::uint8_t v : p.index) ASSERT_EQ(v, 0);
    EXPECT_EQ(p.rgb[0] + p.rgb[1] + p.rgb[2], 0);
}

TEST(PngWriter, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    pwtest::TempDir dir;
    const host::Frame f = test_frame();
    std::string why;
    EXPECT_FALSE(host::write_frame_png("missing/f.png", f, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(hosttest::fs::exists(dir.path() / "missing"));
}

}  // namespace
