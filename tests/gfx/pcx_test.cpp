// The PCX decoder and the palette file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/palette.hpp"
#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "gfx_support.hpp"

namespace {

using gfxtest::Bytes;
using gfxtest::GfxTest;
using pwfiles::pcx_file;
using namespace pw;

using Pcx = GfxTest;

// One body of run-length bytes and the pixels it should leave from offset 0 of the screen. `keep`
// lists offsets that must hold what they held before the decode; there the entry in `want` is only
// a placeholder.
struct RunCase {
    const char* what;
    Bytes body;
    sint op;
    Bytes want;  // the first bytes of the screen afterwards; -1 in `keep` positions means unchanged
    std::vector<int> keep;
};

class PcxRuns : public GfxTest, public ::testing::WithParamInterface<RunCase> {};

// The whole of video memory is compared, not just the decoded pixels, so a body that writes one
// pixel too many fails against the pattern behind it.
TEST_P(PcxRuns, DecodeAsTheRunBytesSay) {
    const RunCase& c = GetParam();
    write("pic.vor", pcx_file(c.body, 0, 0, 319, 199));
    pattern();
    Bytes want = snapshot();
    for (std::size_t i = 0; i < c.want.size(); ++i) want[i] = c.want[i];
    // Has to run before the decode, while snapshot() still returns the untouched pattern.
    for (const int k : c.keep) want[static_cast<std::size_t>(k)] = snapshot()[static_cast<std::size_t>(k)];
    pcx_to_screen("pic.vor", c.op);
    EXPECT_EQ(snapshot(), want) << c.what;
}

// The low six bits of a marker are the count: 0xC3 0x07 gives three 7s. With 0xC0 0x09 0x05 the
// count is 0, the 9 is consumed without being drawn, and the 5 lands at offset 0. In the
// transparent cases zeros still advance the position: 00 02 C2 00 03 draws only offsets 1 and 4.
INSTANTIATE_TEST_SUITE_P(
    Bodies, PcxRuns,
    ::testing::Values(RunCase{"a run of three", {0xC3, 0x07, 0x01}, 0, {7, 7, 7, 1}, {}},
                      RunCase{"a one-long run of a marker value", {0xC1, 0xC5}, 0, {0xC5}, {}},
                      RunCase{"the highest plain byte", {0x3F, 0xBF}, 0, {0x3F, 0xBF}, {}},
                      RunCase{"a run of none still takes its value", {0xC0, 0x09, 0x05}, 0, {5}, {}},
                      RunCase{"a marker as the last byte", {0x05, 0xC4}, 0, {5}, {}},
                      RunCase{"the longest run", {0xFF, 0x02}, 0, Bytes(63, 2), {}},
                      RunCase{"a transparent run moves on", {0xC5, 0x00, 0x09}, kPcxTransparent, {0, 0, 0, 0, 0, 9},
                              {0, 1, 2, 3, 4}},
                      RunCase{"a transparent pixel moves on", {0x00, 0x02, 0xC2, 0x00, 0x03}, kPcxTransparent,
                              {0, 2, 0, 0, 3}, {0, 2, 3}},
                      RunCase{"zeros drawn opaque", {0xC2, 0x00, 0x00}, 0, {0, 0, 0}, {}}),
    [](const auto& tp) { return "case" + std::to_string(tp.index); });

// The picture's frame uses colour 200, which is above 0xC0, so its lone pixels go through the
// encoder as one-long runs (0xC1 0xC8).
TEST_F(Pcx, AFullScreenPictureDecodesExactly) {
    const Bytes pic = pwfiles::screen_picture();
    write("scrback1.vor", pcx_file(pwfiles::rle(pic), 0, 0, 319, 199));
    pattern();
    const Bytes before = snapshot();
    pcx_to_screen("scrback1.vor", 0);
    const Bytes now = snapshot();
    EXPECT_TRUE(std::equal(pic.begin(), pic.end(), now.begin()));
    EXPECT_TRUE(std::equal(before.begin() + 64000, before.end(), now.begin() + 64000)) << "the spare row is kept";
    EXPECT_EQ(_pcx.xmax, 319);
    EXPECT_EQ(_pcx.ymax, 199);
    EXPECT_EQ(_pcx.id[0], 0x0A);
}

TEST_F(Pcx, ARecordGetsItsHeaderAndThePixels) {
    Bytes pixels(360);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 5 == 0 ? 0 : 100 + i % 50);
    write("out.pcc", pcx_file(pwfiles::rle(pixels), 0, 0, 19, 17));
    // 364 is the four-byte width and height plus 20 * 18 = 360 pixels. The 0x33 fill shows that
    // zeros are really written when transparency is off.
    gfxtest::Guarded<364> rec(0x33);
    _pcx2mem("out.pcc", rec.data(), kPcxRecordHeader, 364);
    EXPECT_TRUE(rec.guards_intact());
    EXPECT_EQ(record_width(rec.data()), 20);
    EXPECT_EQ(record_height(rec.data()), 18);
    for (std::size_t i = 0; i < 360; ++i) ASSERT_EQ(rec[4 + i], pixels[i]) << i;

    // With transparency too, the zeros keep what the record held.
    gfxtest::Guarded<364> over(0x44);
    _pcx2mem("out.pcc", over.data(), kPcxRecordHeader | kPcxTransparent, 364);
    EXPECT_TRUE(over.guards_intact());
    for (std::size_t i = 0; i < 360; ++i) ASSERT_EQ(over[4 + i], pixels[i] == 0 ? 0x44 : pixels[i]) << i;

    // The sizes come from the corners, wherever they are.
    write("moved.pcc", pcx_file(pwfiles::rle(pixels), 100, -5, 119, 12));
    // 119 - 100 + 1 = 20 and 12 - (-5) + 1 = 18. The -5 is stored as 0xFFFB, so reading it as a
    // plain 65531 without 16-bit wrapping would spoil the height.
    gfxtest::Guarded<364> moved(0);
    _pcx2mem("moved.pcc", moved.data(), kPcxRecordHeader, 364);
    EXPECT_EQ(record_width(moved.data()), 20);
    EXPECT_EQ(record_height(moved.data()), 18);
}

// 400 literal pixels meet room for 360, so the last one kept is at index 363 of the record.
TEST_F(Pcx, ABodyThatDecodesPastItsDestinationStopsThere) {
    write("long.pcc", pcx_file(Bytes(400, 0x21), 0, 0, 19, 17));
    gfxtest::Guarded<364> rec(0);
    _pcx2mem("long.pcc", rec.data(), kPcxRecordHeader, 364);
    EXPECT_TRUE(rec.guards_intact());
    EXPECT_EQ(rec[363], 0x21);

    // A run that crosses the end of the screen fills up to it and no further.
    Bytes body;
    // 1015 runs reach pixel 63,945, so run 1016 has room for 55 of its 63 pixels. The 0x0C run
    // after it must leave no trace.
    for (int i = 0; i < 1016; ++i) body.insert(body.end(), {0xFF, 0x0B});  // 64,008 pixels
    body.insert(body.end(), {0xFF, 0x0C});
    write("long.vor", pcx_file(body, 0, 0, 319, 199));
    pattern();
    const Bytes before = snapshot();
    pcx_to_screen("long.vor", 0);
    const Bytes now = snapshot();
    EXPECT_EQ(now[63999], 0x0B);
    EXPECT_TRUE(std::equal(before.begin() + 64000, before.end(), now.begin() + 64000));
}

// Every byte here is a literal, so the body length is also the pixel count. The oversized body
// goes first and must change nothing, which keeps `before` valid for the second half; the accepted
// one still stops at the 64,000 pixels of the screen.
TEST_F(Pcx, TheLongestBodyIsSixtyFiveThousandFiveHundredThirtyFiveBytes) {
    pattern();
    const Bytes before = snapshot();
    write("big.vor", pcx_file(Bytes(65536, 0x17), 0, 0, 319, 199));
    pcx_to_screen("big.vor", 0);
    EXPECT_EQ(snapshot(), before) << "a body of 65,536 bytes is not a body this format can have";
    write("max.vor", pcx_file(Bytes(65535, 0x17), 0, 0, 319, 199));
    pcx_to_screen("max.vor", 0);
    EXPECT_EQ(px(319, 199), 0x17);
    EXPECT_EQ(vram()[64000], before[64000]);
}

TEST_F(Pcx, AMissingPictureEndsTheProgram) {
    const auto status = gfxtest::exit_status([] { pcx_to_screen("scrback9.vor", 0); });
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_NE(pc::text_screen().find("There is not scrback9.vor . . .\n"), std::string::npos);
}

TEST_F(Pcx, NoRoomForTheBodyEndsTheProgram) {
    pc::BootOptions small;
    // Less than the 2000-byte body, so the allocation for it cannot succeed.
    small.heap_bytes = 1000;
    // Static, so the clock outlives the test body and is still there when TearDown runs.
    static pc::VirtualClock clock;
    pc::boot(nullptr, clock, small);
    // The new boot replaces the fixture's machine, so mode 13h is set again; otherwise the final
    // check that graphics mode was left would prove nothing.
    _setcon(0x13);
    write("screen.vor", pcx_file(Bytes(2000, 0x01), 0, 0, 319, 199));
    const auto status = gfxtest::exit_status([] { pcx_to_screen("screen.vor", 0); });
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 255);
    EXPECT_NE(pc::text_screen().find("\n\nmemory alloc error\a\n"), std::string::npos);
    EXPECT_FALSE(pc::graphics_mode());
}

// Levels start after the 32 header bytes, three to an entry: byte 32 is the red of entry 0 and
// byte 799 (32 + 767) the blue of entry 255. The green of entry 100 is level 100 * 3 + 1 = 301,
// which dax_file stored as 301 % 64 = 45.
TEST_F(Pcx, PaletteFileLevelsGoStraightToTheRegisters) {
    Bytes dax = pwfiles::dax_file();
    dax[32] = 61;
    dax[799] = 62;
    dax.insert(dax.end(), 100, 0x3F);  // past the 256 entries: not read
    write("screen.dax", dax);
    _loaddax("screen.dax");
    _palette e{};
    _getpalette(0, &e);
    EXPECT_EQ(e.R, 61);
    _getpalette(255, &e);
    EXPECT_EQ(e.B, 62);
    EXPECT_EQ(pc::dac()[0], 61);
    EXPECT_EQ(pc::dac()[767], 62);
    _getpalette(100, &e);
    EXPECT_EQ(e.G, static_cast<schar>((301) % 64));
}

TEST_F(Pcx, AShortPaletteFileSetsOnlyTheEntriesItHoldsWhole) {
    const _palette mark{1, 2, 3};
    // A known mark in every entry tells those the file set from those it left alone.
    for (int n = 0; n < 256; ++n) _setpalette(static_cast<sint>(n), &mark);
    write("screen.dax", pwfiles::dax_file(100));  // 33 whole entries and one level of the next
    _loaddax("screen.dax");
    _palette e{};
    _getpalette(32, &e);
    EXPECT_EQ(e.R, (32 * 3) % 64);
    EXPECT_EQ(e.B, (32 * 3 + 2) % 64);
    _getpalette(33, &e);
    // The leftover level is 99 % 64 = 35, so a partly applied entry would show 35 here instead of
    // the mark.
    EXPECT_EQ(e.R, 1) << "entry 33 was not read whole";
    EXPECT_EQ(e.B, 3);
    _getpalette(255, &e);
    EXPECT_EQ(e.G, 2);
}

}  // namespace
