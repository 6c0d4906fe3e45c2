// The drawing primitives: exact behaviour on the screen, and clipping at video memory for shapes
// no caller of the game makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/primitives.hpp"
#include "gfx_support.hpp"

namespace {

using gfxtest::Bytes;
using gfxtest::GfxTest;
using namespace pw;

using Primitives = GfxTest;

TEST_F(Primitives, GraphicsModeStartsBlackAndReportsItself) {
    pattern();
    const sint reply = _setcon(0x13);
    EXPECT_GE(reply, 0);
    EXPECT_EQ(reply & 0xFF, 0x13);
    for (std::size_t i = 0; i < pc::kVideoBytes; ++i) ASSERT_EQ(vram()[i], 0) << i;
    EXPECT_EQ(_setcon(3) & 0xFF, 3);
    EXPECT_FALSE(pc::graphics_mode());
    EXPECT_EQ(_setcon(0x12), -1);  // a mode this adapter does not have
}

TEST_F(Primitives, LinesAndBarsFillExactlyTheirPixels) {
    const Bytes before = snapshot();
    _hline(10, 10, 5, 7);
    _bar(20, 30, 20, 30, 8);
    _vline(40, 43, 300, 9);
    _hline(0, 319, 199, 3);
    Bytes want = before;
    want[5 * 320 + 10] = 7;
    want[30 * 320 + 20] = 8;
    for (int y = 40; y <= 43; ++y) want[y * 320 + 300] = 9;
    for (int x = 0; x < 320; ++x) want[199 * 320 + x] = 3;
    EXPECT_EQ(snapshot(), want);

    _putpixel(3, 4, static_cast<schar>(-2));
    EXPECT_EQ(px(3, 4), 0xFE);
    EXPECT_EQ(_getpixel(3, 4), 0xFE);
}

// Every overlapping copy must come out as if the source had been read whole first.
struct CopyCase {
    sint x1, y1, x2, y2, x, y;
};
class CopyImage : public GfxTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyImage, CopiesTheSourceAsItWasBefore) {
    const CopyCase c = GetParam();
    pattern();
    const Bytes before = snapshot();
    _copyimage(c.x1, c.y1, c.x2, c.y2, c.x, c.y);
    Bytes want = before;
    for (int r = 0; r <= c.y2 - c.y1; ++r)
        for (int i = 0; i <= c.x2 - c.x1; ++i)
            want[(c.y + r) * 320 + c.x + i] = before[(c.y1 + r) * 320 + c.x1 + i];
    EXPECT_EQ(snapshot(), want);
}

INSTANTIATE_TEST_SUITE_P(BothDirections, CopyImage,
                         ::testing::Values(CopyCase{100, 50, 119, 67, 100, 51},   // the stack sinks a pixel
                                           CopyCase{120, 50, 139, 67, 100, 50},   // a piece one column left
                                           CopyCase{100, 50, 119, 67, 120, 50},   // one column right
                                           CopyCase{100, 51, 119, 68, 100, 50},   // one row up
                                           CopyCase{100, 50, 139, 89, 105, 47},   // up and right
                                           CopyCase{100, 50, 139, 89, 95, 53},    // down and left
                                           CopyCase{100, 50, 139, 89, 101, 50},   // one pixel right
                                           CopyCase{0, 0, 319, 198, 0, 1},        // the whole screen down
                                           CopyCase{0, 1, 319, 199, 0, 0},        // and up
                                           CopyCase{30, 30, 60, 60, 30, 30},      // onto itself
                                           CopyCase{0, 0, 9, 9, 310, 190}));      // apart, corner to corner

TEST_F(Primitives, ShriekMovesEveryRowAndComesBackExactly) {
    pattern();
    const Bytes before = snapshot();
    _shriek(0);
    const Bytes down = snapshot();
    for (int x = 0; x < 320; ++x) ASSERT_EQ(down[x], down[320 + x]) << "row 0 equals row 1";
    for (std::size_t i = 0; i < 64000; ++i) ASSERT_EQ(down[320 + i], before[i]) << i;
    for (std::size_t i = 64320; i < pc::kVideoBytes; ++i) ASSERT_EQ(down[i], before[i]) << "past the spare row";
    _shriek(1);
    const Bytes back = snapshot();
    for (std::size_t i = 0; i < 64000; ++i) ASSERT_EQ(back[i], before[i]) << i;

    const Bytes now = snapshot();
    _shriek(2);
    _shriek(-1);
    EXPECT_EQ(snapshot(), now);
}

// The combining modes, each by its own rule, and any other value drawing nothing.
TEST_F(Primitives, PutImageCombinesByEachMode) {
    const int w = 5, h = 3;
    std::vector<uchar> rec(4 + w * h);
    set_record_size(rec.data(), w, h);
    for (int i = 0; i < w * h; ++i) rec[4 + i] = static_cast<uchar>(i % 4 == 0 ? 0 : 0x30 + i);
    const auto combined = [](uchar d, uchar s, sint op) -> uchar {
        switch (op) {
        case 1: return s;
        case 2: return d | s;
        case 4: return d & s;
        case 8: return d ^ s;
        case 16: return s != 0 ? s : d;
        default: return d;
        }
    };
    for (const sint op : {1, 2, 4, 8, 16, 0, 3, 5, 6, 7, 9, 15, 17, 24, 32, -1, -16}) {
        pattern();
        const Bytes before = snapshot();
        _putimage(200, 100, rec.data(), op, rec.size());
        Bytes want = before;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                uchar& d = want[(100 + r) * 320 + 200 + c];
                d = combined(d, rec[4 + r * w + c], op);
            }
        EXPECT_EQ(snapshot(), want) << "op " << op;
    }
}

TEST_F(Primitives, ZerosDrawnTransparentLeaveTheScreen) {
    uchar zeros[364] = {};
    set_record_size(zeros, 20, 18);
    pattern();
    const Bytes before = snapshot();
    _putimage(100, 0, zeros, kOpTransparent);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Primitives, CaptureAndPutBackLeavesTheScreen) {
    pattern();
    const Bytes before = snapshot();
    uchar rec[68];
    std::memset(rec, 0xEE, sizeof rec);
    _getimage(40, 60, 47, 67, rec);
    EXPECT_EQ(rec[0], 8);
    EXPECT_EQ(rec[1], 0);
    EXPECT_EQ(rec[2], 8);
    EXPECT_EQ(rec[3], 0);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) ASSERT_EQ(rec[4 + r * 8 + c], px(40 + c, 60 + r));
    _bar(40, 60, 47, 67, 0);
    _putimage(40, 60, rec, kOpCopy);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Primitives, MemImageCombinesFirstByteFirst) {
    uchar d[6] = {1, 2, 3, 4, 5, 6};
    const uchar s[6] = {9, 0, 9, 0, 9, 0};
    _memimage(d, s, 6, kOpTransparent);
    EXPECT_EQ(Bytes(d, d + 6), (Bytes{9, 2, 9, 4, 9, 6}));
    _memimage(d, s, 0, kOpCopy);
    _memimage(d, s, -5, kOpCopy);
    _memimage(d, s, 6, 3);
    EXPECT_EQ(Bytes(d, d + 6), (Bytes{9, 2, 9, 4, 9, 6}));
}

#ifdef PW_CHECKED_BUILD
// The sanitizer build is the checked one: a shape off the screen stops it at once, so the tests
// and the soak there find every drawing of the game that strays.
TEST(CheckedBuild, AShapeOffTheScreenStopsTheProgram) {
#ifdef NDEBUG
    FAIL() << "the checked build was compiled without assertions";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            pc::boot_for_test();
            pw::_setcon(0x13);
            (void)pw::set_offscreen_check(true);
            _bar(300, 190, 340, 260, 0xC4);
        },
        "off the screen");
#endif
}
#endif

// ---- shapes off the screen -------------------------------------------------------------------
// The reference: video memory as one run of 65,536 bytes, 320 to a row, and a pixel at a place
// outside it simply not there. Worked out pixel by pixel, apart from the row arithmetic of the
// primitives.
long long off(long long x, long long y) { return y * 320 + x; }
bool inside(long long o) { return o >= 0 && o < 65536; }

struct Shape {
    sint x1, y1, x2, y2;
};
class WildShapes : public GfxTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(WildShapes, FillsOnlyWhatLiesInVideoMemory) {
    const Shape s = GetParam();
    pattern();
    Bytes want = snapshot();
    _bar(s.x1, s.y1, s.x2, s.y2, 0xC4);
    for (long long y = s.y1; y <= s.y2; ++y)
        for (long long x = s.x1; x <= s.x2; ++x)
            if (inside(off(x, y))) want[static_cast<std::size_t>(off(x, y))] = 0xC4;
    EXPECT_EQ(snapshot(), want);
}

TEST_P(WildShapes, DrawsOnlyWhatLiesInVideoMemory) {
    const Shape s = GetParam();
    const long long w = s.x2 - s.x1 + 1, h = s.y2 - s.y1 + 1;
    if (w < 1 || h < 1) {  // no record has that shape, and none claiming it is drawn
        pattern();
        const Bytes before = snapshot();
        std::vector<uchar> rec(64, 1);
        set_record_size(rec.data(), static_cast<sint>(w), static_cast<sint>(h));
        _putimage(s.x1, s.y1, rec.data(), kOpCopy, rec.size());
        EXPECT_EQ(snapshot(), before);
        return;
    }
    std::vector<uchar> rec(static_cast<std::size_t>(4 + w * h));
    set_record_size(rec.data(), static_cast<sint>(w), static_cast<sint>(h));
    for (std::size_t i = 4; i < rec.size(); ++i) rec[i] = static_cast<uchar>(i * 3 + 1);
    for (const sint op : {kOpCopy, kOpXor}) {
        pattern();
        Bytes want = snapshot();
        _putimage(s.x1, s.y1, rec.data(), op, rec.size());
        for (long long r = 0; r < h; ++r)
            for (long long c = 0; c < w; ++c) {
                const long long o = off(s.x1 + c, s.y1 + r);
                const uchar src = rec[static_cast<std::size_t>(4 + r * w + c)];
                if (inside(o)) want[static_cast<std::size_t>(o)] = op == kOpCopy ? src : want[static_cast<std::size_t>(o)] ^ src;
            }
        EXPECT_EQ(snapshot(), want) << "op " << op;
    }
}

TEST_P(WildShapes, CapturesVideoMemoryAndZeroBeyondIt) {
    const Shape s = GetParam();
    const long long w = s.x2 - s.x1 + 1, h = s.y2 - s.y1 + 1;
    pattern();
    const Bytes before = snapshot();
    if (w < 1 || h < 1) {  // no record has that shape: nothing is captured
        std::vector<uchar> rec(64, 0xEE);
        _getimage(s.x1, s.y1, s.x2, s.y2, rec.data(), rec.size());
        EXPECT_EQ(rec, std::vector<uchar>(64, 0xEE));
        return;
    }
    std::vector<uchar> rec(static_cast<std::size_t>(4 + w * h), 0xEE);
    _getimage(s.x1, s.y1, s.x2, s.y2, rec.data(), rec.size());
    EXPECT_EQ(record_width(rec.data()), w);
    EXPECT_EQ(record_height(rec.data()), h);
    for (long long r = 0; r < h; ++r)
        for (long long c = 0; c < w; ++c) {
            const long long o = off(s.x1 + c, s.y1 + r);
            ASSERT_EQ(rec[static_cast<std::size_t>(4 + r * w + c)], inside(o) ? before[static_cast<std::size_t>(o)] : 0);
        }
    EXPECT_EQ(snapshot(), before);
}

TEST_P(WildShapes, CopiesOnlyBetweenBytesOfVideoMemory) {
    const Shape s = GetParam();
    const long long w = s.x2 - s.x1 + 1, h = s.y2 - s.y1 + 1;
    // Onto a far place that does not overlap the source, so every byte's answer is plain.
    for (const auto& [dx, dy] : {std::pair{400, 3}, std::pair{-700, -2}}) {
        pattern();
        const Bytes before = snapshot();
        Bytes want = before;
        const auto x = static_cast<sint>(s.x1 + dx), y = static_cast<sint>(s.y1 + dy);
        _copyimage(s.x1, s.y1, s.x2, s.y2, x, y);
        for (long long r = 0; r < h; ++r)
            for (long long c = 0; c < w; ++c) {
                const long long from = off(s.x1 + c, s.y1 + r), to = off(x + c, y + r);
                if (inside(from) && inside(to)) want[static_cast<std::size_t>(to)] = before[static_cast<std::size_t>(from)];
            }
        EXPECT_EQ(snapshot(), want) << dx << "," << dy;
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, WildShapes,
                         ::testing::Values(Shape{-5, -1, 4, 0},        // over the top-left corner
                                           Shape{-3, 10, 2, 12},       // left of the screen: the row before
                                           Shape{315, 10, 324, 12},    // past the right edge: the next row
                                           Shape{300, 198, 339, 203},  // into the spare row and beyond
                                           Shape{0, 204, 319, 206},    // the end of video memory
                                           Shape{250, 204, 260, 204},  // across the last byte
                                           Shape{255, 204, 260, 205},  // from the last byte on
                                           Shape{-9, -1, 0, 1},        // a row ending on the first byte
                                           Shape{0, 205, 5, 300},      // wholly past it
                                           Shape{0, -300, 5, -1},      // wholly before it
                                           Shape{-700, 3, -650, 6},    // far to the left
                                           Shape{10, 10, 9, 20},       // corners out of order
                                           Shape{10, 20, 20, 10},
                                           Shape{0, 0, 699, 2}));      // rows wider than the screen

TEST_F(Primitives, ExtremeCornersStayInVideoMemory) {
    pattern();
    const Bytes before = snapshot();
    _putpixel(-32768, -32768, 1);
    _putpixel(32767, 32767, 1);
    _putpixel(-1, 0, 1);
    _vline(-32768, 32767, 5, 1);  // every row that video memory has, and none more
    EXPECT_EQ(_getpixel(32767, -32768), 0);
    Bytes want = before;
    for (std::size_t o = 5; o < pc::kVideoBytes; o += 320) want[o] = 1;
    EXPECT_EQ(snapshot(), want);

    _bar(-32768, -32768, 32767, 32767, 0x77);
    EXPECT_EQ(snapshot(), Bytes(pc::kVideoBytes, 0x77));
    _hline(32767, -32768, 0, 1);  // out of order: nothing
    EXPECT_EQ(snapshot(), Bytes(pc::kVideoBytes, 0x77));

    pattern();
    const Bytes p = snapshot();
    _copyimage(-32768, -32768, 32767, 32767, -32768, -32768);  // onto itself
    EXPECT_EQ(snapshot(), p);
    _copyimage(0, 0, 319, 199, 32767, 32767);
    _copyimage(0, 0, 319, 199, -32768, -32768);
    EXPECT_EQ(snapshot(), p);
}

TEST_F(Primitives, PutImageNeverReadsPastItsRecord) {
    pattern();
    const Bytes before = snapshot();
    // Exactly as long as the caller says, so that a read past it would be caught.
    std::vector<uchar> rec(100, 5);
    set_record_size(rec.data(), 20, 18);  // claims 364 bytes
    _putimage(10, 10, rec.data(), kOpCopy, rec.size());
    set_record_size(rec.data(), 0, 18);
    _putimage(10, 10, rec.data(), kOpCopy, rec.size());
    set_record_size(rec.data(), -4, -24);  // 96 pixels, as negative as they come
    _putimage(10, 10, rec.data(), kOpCopy, rec.size());
    set_record_size(rec.data(), 32767, 32767);
    _putimage(10, 10, rec.data(), kOpTransparent, rec.size());
    std::vector<uchar> tiny(3, 1);
    _putimage(10, 10, tiny.data(), kOpCopy, tiny.size());
    _putimage(10, 10, nullptr, kOpCopy, 364);
    EXPECT_EQ(snapshot(), before);

    set_record_size(rec.data(), 8, 12);  // 4 + 96 = 100: fits exactly
    _putimage(10, 10, rec.data(), kOpCopy, rec.size());
    EXPECT_EQ(px(17, 21), 5);
}

TEST_F(Primitives, GetImageNeverWritesPastItsBuffer) {
    pattern();
    gfxtest::Guarded<68> buf(0x11);
    _getimage(0, 0, 8, 7, buf.data(), 68);   // 9 by 8 needs 76 bytes
    _getimage(0, 0, 7, 7, buf.data(), 67);
    _getimage(5, 5, 4, 4, buf.data(), 68);   // corners out of order
    _getimage(-32768, 0, 32767, 0, buf.data(), 68);
    EXPECT_TRUE(buf.guards_intact());
    for (std::size_t i = 0; i < 68; ++i) ASSERT_EQ(buf[i], 0x11) << "nothing captured";
    _getimage(0, 0, 7, 7, buf.data(), 68);
    EXPECT_TRUE(buf.guards_intact());
    EXPECT_EQ(buf[0], 8);
}

}  // namespace
