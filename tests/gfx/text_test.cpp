// Text in the 8x8 font, laid over the picture or drawn over a saved background.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "gfx/text.hpp"
#include "gfx_support.hpp"

namespace {

using gfxtest::Bytes;
using gfxtest::GfxTest;
using namespace pw;

// A font of our own for the tests: every glyph different, the space a visible mark so that a
// character drawn "as a space" can be told from one not drawn at all.
class Text : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // Row r of glyph g starts from g * 37 + r * 11 + 1, cut to a byte, and row g % 8 also gets
        // both edge pixels. Glyph 1, row 1 is 49 | 0x81 = 0xB1.
        for (int g = 0; g < 64; ++g)
            for (int r = 0; r < 8; ++r) font[g][r] = static_cast<uchar>((g * 37 + r * 11 + 1) | (r == g % 8 ? 0x81 : 0));
        font[0][0] = 0x18;  // the space: a small mark in the middle of its top row
        for (int r = 1; r < 8; ++r) font[0][r] = 0;
    }
    // What a character looks like drawn in `colour` at (x, y) over a blank screen.
    static Bytes drawn_alone(const char* s, sint colour, sint x = 40, sint y = 40) {
        // Works on the real video memory, so the picture is saved first and put back afterwards; a
        // test can call this without losing what it has drawn.
        const Bytes keep = snapshot();
        std::memset(vram(), 0, pc::kVideoBytes);
        _outtextxy(x, y, s, colour);
        Bytes r = snapshot();
        std::memcpy(vram(), keep.data(), keep.size());
        return r;
    }
};

TEST_F(Text, GlyphBitsRunFromTheLeft) {
    // "!" is code 33 and glyphs start at code 32, so it uses glyph 1. 0x81 sets the two end bits,
    // which must land on columns 10 and 17.
    font[1][0] = 0x81;
    for (int r = 1; r < 8; ++r) font[1][r] = 0;
    _outtextxy(10, 20, "!", 9);
    for (int x = 8; x < 20; ++x) EXPECT_EQ(px(x, 20), (x == 10 || x == 17) ? 9 : 0) << x;
    for (int y = 21; y < 28; ++y)
        for (int x = 10; x < 18; ++x) ASSERT_EQ(px(x, y), 0);
}

TEST_F(Text, ALetterIsDrawnWithItsOwnGlyph) {
    _outtextxy(100, 50, "A", 5);
    // "A" is code 65, hence glyph 65 - 32 = 33. Bit 7 is the leftmost column, so column c tests
    // bit 7 - c.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) ASSERT_EQ(px(100 + c, 50 + r), ((font[33][r] >> (7 - c)) & 1) ? 5 : 0) << r << c;
}

TEST_F(Text, AWordCoversItsCellsAndNothingElse) {
    // Solid glyphs make each letter fill its whole cell, so the word becomes one block of 5 * 8 =
    // 40 columns, 180 to 219, and rows 2 to 9.
    for (int g = 33; g < 64; ++g) std::memset(font[g], 0xFF, 8);
    pattern();
    const Bytes before = snapshot();
    _outtextxy(180, 2, "SCORE", 103);
    const Bytes now = snapshot();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool in = x >= 180 && x <= 219 && y >= 2 && y <= 9;
            ASSERT_EQ(now[y * 320 + x], in ? 103 : before[y * 320 + x]) << x << "," << y;
        }
}

TEST_F(Text, ColourZeroDrawsNothing) {
    pattern();
    const Bytes before = snapshot();
    // Colour 0 must leave the pattern alone, not paint the glyphs in black.
    _outtextxy(10, 10, "HELLO 123", 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Text, CodesWithoutAGlyphDrawAsASpace) {
    const Bytes space = drawn_alone(" ", 7);
    // Guards the comparisons below: if the space left the screen blank, a character that was
    // skipped would pass for one drawn as a space.
    EXPECT_NE(space, Bytes(pc::kVideoBytes, 0));
    // The font covers codes 32 to 95. 31 and 96 lie just outside it, and codes from 128 up turn
    // negative where char is signed, so an unchecked index could fall on either side of the table.
    for (const char* s : {"a", "z", "\x1f", "\x7f", "\x80", "\xff", "`", "{"}) EXPECT_EQ(drawn_alone(s, 7), space) << int(s[0]);
    EXPECT_NE(drawn_alone("_", 7), space) << "95 has a glyph";
}

class SavedText : public Text {
protected:
    void SetUp() override {
        Text::SetUp();
        pattern();
        // Taken after the pattern is painted; the tests use it both as the expected picture and to
        // wipe the screen between two drawings.
        background_ = snapshot();
    }
    Bytes background_;
};

TEST_F(SavedText, TheFirstCallSavesAndDrawsNothing) {
    // The zero fill marks the buffer as holding no background yet, which makes the next call save
    // instead of draw.
    gfxtest::Guarded<7 * kCellBytes> back(0);
    _savetextxy(60, 30, "0000000", 100, back.data(), 7);
    EXPECT_EQ(snapshot(), background_);
    EXPECT_TRUE(back.guards_intact());
    for (int k = 0; k < 7; ++k) {
        const uchar* cell = back.data() + k * kCellBytes;
        ASSERT_EQ(record_width(cell), 8);
        ASSERT_EQ(record_height(cell), 8);
        // A cell is an ordinary 8 by 8 record: 4 header bytes, then the pixels row by row. Cell k
        // comes from the columns starting at 60 + 8 * k.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) ASSERT_EQ(cell[4 + r * 8 + c], px(60 + 8 * k + c, 30 + r));
    }
}

TEST_F(SavedText, ACounterRepaintsItsCellsWhole) {
    uchar back[7][kCellBytes];
    // Clearing the first byte of the first cell is enough to ask for a save; the rest of the array
    // may hold anything.
    back[0][0] = 0;
    _savetextxy(60, 30, "0000000", 100, back);
    _savetextxy(60, 30, "0000100", 100, back);
    _savetextxy(60, 30, "0000200", 100, back);
    const Bytes now = snapshot();
    std::memcpy(vram(), background_.data(), background_.size());
    // The reference is the last text drawn once over the clean background. Had the third call not
    // put the background back first, pixels of the 1 would still show under the 2.
    _outtextxy(60, 30, "0000200", 100);
    EXPECT_EQ(now, snapshot()) << "no trace of the 1";

    // Brings the counter's text back, so that the call with colour 0 has something to erase.
    std::memcpy(vram(), now.data(), now.size());
    _savetextxy(60, 30, "0000200", 0, back);
    EXPECT_EQ(snapshot(), background_) << "colour 0 puts back the plain background";
    _savetextxy(60, 30, "a\x01 ~", 100, back);  // no glyphs: spaces over the background
    const Bytes spaces = snapshot();
    std::memcpy(vram(), background_.data(), background_.size());
    // Four spaces stand for the four characters above; the other three cells already show the
    // plain background.
    _outtextxy(60, 30, "    ", 100);
    EXPECT_EQ(spaces, snapshot());
}

TEST_F(SavedText, NoCellBeyondTheBufferIsReadOrWritten) {
    gfxtest::Guarded<3 * kCellBytes> back(0);
    // Nine characters meet a buffer of three cells: the count given last must limit the call, not
    // the length of the string.
    _savetextxy(60, 30, "123456789", 100, back.data(), 3);  // saves three
    EXPECT_TRUE(back.guards_intact());
    EXPECT_EQ(snapshot(), background_);
    _savetextxy(60, 30, "987654321", 100, back.data(), 3);  // draws three
    EXPECT_TRUE(back.guards_intact());
    const Bytes now = snapshot();
    std::memcpy(vram(), background_.data(), background_.size());
    _outtextxy(60, 30, "987", 100);
    EXPECT_EQ(now, snapshot()) << "the characters past the field are not drawn";

    _savetextxy(60, 30, "1", 100, back.data(), 0);  // a field of no cells
    EXPECT_TRUE(back.guards_intact());
}

}  // namespace
