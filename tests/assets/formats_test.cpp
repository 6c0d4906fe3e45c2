// Every data file, read back by our own reader: the layouts the game's readers expect.
#include <gtest/gtest.h>

#include <set>

#include "asset_reader.hpp"

namespace {

using namespace assettest;

// Holds the palette file, the pictures, the record banks and the font to fixed sizes and value
// ranges. palette_levels() skips the 32-byte header and hands over the 768 colour levels, which
// the palette test checks at both ends and the picture test compares with each picture's own
// palette. Its slice needs a file of at least 800 bytes, a size that the palette test asserts
// before calling it.
Bytes palette_levels() {
    const Bytes dax = read_file(asset("screen.dax"));
    return Bytes(dax.begin() + 32, dax.begin() + 800);
}

TEST(Formats, ThePaletteFileHoldsTwoHundredFiftySixEntriesOfSixBits) {
    const Bytes dax = read_file(asset("screen.dax"));
    ASSERT_EQ(dax.size(), 800u);
    for (std::size_t i = 32; i < dax.size(); ++i) EXPECT_LE(dax[i], 63) << "level " << i;
    const Bytes lv = palette_levels();
    EXPECT_EQ(Bytes(lv.begin(), lv.begin() + 3), (Bytes{0, 0, 0})) << "entry 0 is black";
    EXPECT_EQ(Bytes(lv.end() - 3, lv.end()), (Bytes{63, 63, 63})) << "entry 255 is white";
}

TEST(Formats, EveryPictureIsAPcxThatDecodesToItsSizeLineByLine) {
    struct Case {
        std::string name;
        int w, h;
    };
    std::vector<Case> cases;
    for (const std::string& n : pictures()) cases.push_back({n, 320, 200});
    cases.push_back({"out.pcc", 20, 18});
    const Bytes lv = palette_levels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes f = read_file(asset(c.name));
        const Pcx p = read_pcx(f);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.image.w, c.w);
        EXPECT_EQ(p.image.h, c.h);
        EXPECT_EQ(p.image.px.size(), static_cast<std::size_t>(c.w) * c.h);
        // The 897 bytes outside the body are the 128-byte PCX header and the 769-byte trailer: one
        // marker byte and 256 colours of three bytes.
        EXPECT_EQ(p.body_bytes, f.size() - 897);
        EXPECT_LT(p.body_bytes, 65536u) << "the game holds the body length in 16 bits";
        ASSERT_EQ(p.palette.size(), 768u);
        // Six-bit levels widen to eight bits with integer division: 0 stays 0, 32 gives 128 + 2 =
        // 130, and 63 gives 252 + 3 = 255.
        for (std::size_t i = 0; i < 768; ++i)
            ASSERT_EQ(p.palette[i], lv[i] * 4 + lv[i] / 16) << "palette byte " << i << " is not the palette file's level";
    }
}

TEST(Formats, EveryBankHasItsRecordsOfOneSizeAndOneShape) {
    for (const BankLayout& b : banks()) {
        SCOPED_TRACE(b.name);
        const Bytes f = read_file(asset(b.name));
        ASSERT_EQ(f.size(), 32u + static_cast<std::size_t>(b.records) * b.record_bytes);
        const auto recs = read_bank(f, b.record_bytes);
        ASSERT_EQ(recs.size(), static_cast<std::size_t>(b.records));
        for (std::size_t i = 0; i < recs.size(); ++i) {
            EXPECT_EQ(recs[i].w, b.w) << "record " << i;
            EXPECT_EQ(recs[i].h, b.h) << "record " << i;
        }
    }
}

TEST(Formats, TheFontHasSixtyFourDifferentGlyphsAndABlankSpace) {
    const Bytes f = read_file(asset("font.bmp"));
    ASSERT_EQ(f.size(), 64u * 8);
    std::set<Bytes> seen;
    for (int g = 0; g < 64; ++g) {
        const Bytes glyph(f.begin() + g * 8, f.begin() + g * 8 + 8);
        const bool blank = glyph == Bytes(8, 0);
        EXPECT_EQ(blank, g == 0) << "glyph of code " << 32 + g;
        // insert() reports false for a glyph already in the set, so two codes sharing one shape
        // fail here.
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph of code " << 32 + g << " repeats another";
    }
    // capitals and digits keep their bottom row free: the name entry's cursor runs just below it
    for (int code = '0'; code <= 'Z'; ++code) EXPECT_EQ(f[(code - 32) * 8 + 7], 0) << "code " << code;
}

}  // namespace
