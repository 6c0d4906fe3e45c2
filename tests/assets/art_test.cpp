// What the pictures must hold for the game: water channels where the band codes put water, plain
// fields under the text the game writes, a tank band that fills when copied down, a rejected-piece
// tile that stretches into a clean panel, and colours that read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "asset_reader.hpp"
#include "well/board.hpp"

namespace {

using namespace assettest;

constexpr std::uint8_t kWell = 1, kRowTop = 64, kCredit = 100, kText = 103, kRowOther = 176, kWhite = 255;
bool is_water(std::uint8_t c) { return c >= 2 && c <= 7; }
bool is_ramp(std::uint8_t c) { return c >= 8 && c <= 27; }

struct Rgb {
    int r, g, b;
};
Rgb colour(std::uint8_t i) {
    const Bytes d = read_file(asset("screen.dax"));
    return {d[32 + 3 * i], d[33 + 3 * i], d[34 + 3 * i]};
}
double luma(Rgb c) { return 0.30 * c.r + 0.59 * c.g + 0.11 * c.b; }

// All pixels of the rectangle (inclusive corners) have one colour; returns it, or -1.
int plain(const Image& im, int x1, int y1, int x2, int y2) {
    const int c = im.at(x1, y1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (im.at(x, y) != c) return -1;
    return c;
}

TEST(Art, EveryPieceShowsItsChannelExactlyWhereTheBandCodesPutWater) {
    const auto tiles = read_bank(read_file(asset("item.bmp")), 364);
    ASSERT_EQ(tiles.size(), 48u);
    // the inside of an empty pipe is one colour in every kind, found nowhere else in a tile, so the
    // rising water covers all of it and nothing more
    const std::uint8_t inside = tiles[1].at(10, 9);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE("kind " + std::to_string(k));
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool water = code_holds(pw::wbd[k][band_of_row(y)], x);
                const std::uint8_t c = tiles[k].at(x, y);
                ASSERT_EQ(c == inside, water) << "pixel " << x << "," << y;
                // drawn opaque, and neither shimmering nor flashing with the well
                ASSERT_FALSE(c == 0 || c == kWell || is_water(c) || is_ramp(c)) << "pixel " << x << "," << y;
            }
    }
}

// One edge of a cell: its pixels from the corner on, and whether the band codes open the piece there.
struct Edge {
    const char* name;
    int x0, y0, dx, dy, length;
};
constexpr Edge kEdges[] = {{"top", 0, 0, 1, 0, 20}, {"bottom", 0, 17, 1, 0, 20}, {"left", 0, 0, 0, 1, 18}, {"right", 19, 0, 0, 1, 18}};

bool channel_at(int kind, int x, int y) { return code_holds(pw::wbd[kind][band_of_row(y)], x); }

TEST(Art, AnEmptyPipeShowsItsOpenEndsOnTheBlackWell) {
    const auto tiles = read_bank(read_file(asset("item.bmp")), 364);
    ASSERT_EQ(tiles.size(), 48u);
    const double inside = luma(colour(tiles[1].at(10, 9)));
    EXPECT_GT(inside - luma(colour(kWell)), 6.0) << "the inside of a pipe must not look like the empty well";
    for (int i = 2; i <= 7; ++i) EXPECT_LT(inside, luma(colour(static_cast<std::uint8_t>(i)))) << "the water must show in it";
    constexpr double kLip = 20.0;
    for (int k = 0; k < 16; ++k)
        for (const Edge& e : kEdges) {
            SCOPED_TRACE("kind " + std::to_string(k) + ", " + e.name);
            bool open = false;
            int first = -1, last = -1;  // the mouth: where the channel meets this edge
            std::vector<double> l;
            for (int i = 0; i < e.length; ++i) {
                const int x = e.x0 + e.dx * i, y = e.y0 + e.dy * i;
                l.push_back(luma(colour(tiles[k].at(x, y))));
                if (channel_at(k, x, y)) {
                    open = true;
                    if (first < 0) first = i;
                    last = i;
                }
            }
            if (!open) {
                // a closed side shows the cell only, darker than the inside of a pipe
                for (int i = 0; i < e.length; ++i) EXPECT_LT(l[i], inside) << "pixel " << i;
                continue;
            }
            // an open end: a bright lip of at least four pixels on both sides of the mouth, close by
            int before = 0, after = 0;
            for (int i = std::max(0, first - 6); i < first; ++i) before += l[i] >= kLip;
            for (int i = last + 1; i <= std::min(e.length - 1, last + 6); ++i) after += l[i] >= kLip;
            EXPECT_GE(before, 4);
            EXPECT_GE(after, 4);
        }
}

TEST(Art, EveryKindHasAPictureOfItsOwn) {
    const auto tiles = read_bank(read_file(asset("item.bmp")), 364);
    std::set<Bytes> seen;
    for (int k = 0; k < 16; ++k) EXPECT_TRUE(seen.insert(tiles[k].px).second) << "kind " << k;
    // the two elbow families and the two crosses share shapes: their pictures still differ
    for (int k = 2; k <= 5; ++k) EXPECT_NE(tiles[k].px, tiles[k + 4].px) << "elbow " << k;
    EXPECT_NE(tiles[14].px, tiles[15].px);
}

TEST(Art, TheRejectedTileStretchesIntoAPlainPanelForTheBonus) {
    // the bonus opens the tile out sideways by 30 and downward by 40 with rectangle copies
    const Image tile = pcx_image("out.pcc");
    std::vector<std::uint8_t> s(320 * 200, kWell);
    auto px = [&](int x, int y) -> std::uint8_t& { return s[static_cast<std::size_t>(y) * 320 + x]; };
    auto copy = [&](int x1, int y1, int x2, int y2, int x, int y) {
        std::vector<std::uint8_t> part;
        for (int yy = y1; yy <= y2; ++yy)
            for (int xx = x1; xx <= x2; ++xx) part.push_back(px(xx, yy));
        std::size_t i = 0;
        for (int yy = 0; yy <= y2 - y1; ++yy)
            for (int xx = 0; xx <= x2 - x1; ++xx) px(x + xx, y + yy) = part[i++];
    };
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 20; ++x) px(160 + x, 55 + y) = tile.at(x, y);
    for (int st = 0; st < 30; ++st) {
        copy(160 - st, 55, 169 - st, 72, 159 - st, 55);
        copy(170 + st, 55, 179 + st, 72, 171 + st, 55);
    }
    for (int st = 0; st < 40; ++st) copy(130, 64 + st, 209, 72 + st, 130, 65 + st);
    Image panel{320, 200, Bytes(s.begin(), s.end())};
    // where the bonus writes F, W, S and the digits, from (142, 68) to (197, 102)
    const int face = plain(panel, 138, 64, 201, 103);
    ASSERT_GE(face, 0) << "the stretched panel is not plain under the text";
    EXPECT_GT(luma(colour(kWhite)) - luma(colour(static_cast<std::uint8_t>(face))), 30.0) << "white text must read on it";
    EXPECT_NE(face, kWell);
}

TEST(Art, ThePlayScreenLeavesTheGameItsPlaces) {
    const Image s = pcx_image("screen.vor");
    EXPECT_EQ(plain(s, 100, 18, 239, 189), kWell) << "the well is all colour 1";
    // the black well stands between pillars that read against it, down to its foot
    for (int y = 40; y <= 189; ++y)
        for (int x : {97, 98, 241, 242}) ASSERT_GT(luma(colour(s.at(x, y))), 15.0) << "pillar at " << x << "," << y;
    struct Field {
        const char* what;
        int x1, y1, x2, y2;
        std::uint8_t text;
    };
    const Field fields[] = {{"high-score label", 10, 2, 81, 9, kText},     {"high-score digits", 90, 2, 145, 9, kText},
                            {"score label", 180, 2, 219, 9, kWhite},      {"score digits", 228, 2, 283, 9, kWhite},
                            {"tank counter", 30, 24, 69, 31, kWhite},     {"next piece", 240, 18, 259, 35, 0}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        const int c = plain(s, f.x1, f.y1, f.x2, f.y2);
        ASSERT_GE(c, 0) << "not plain";
        EXPECT_NE(c, 0) << "a see-through field would show a different background on every level";
        if (f.text) {
            EXPECT_GT(luma(colour(f.text)) - luma(colour(static_cast<std::uint8_t>(c))), 25.0) << "text would not read";
        }
    }
    // the sides of the screen show the level's background
    int clear = 0, all = 0;
    for (int y = 18; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (x < 19 || x >= 266) ++all, clear += s.at(x, y) == 0;
    EXPECT_GT(clear * 2, all);
}

TEST(Art, TheTankFillsWhenItsBandIsCopiedDown) {
    const Image s = pcx_image("screen.vor");
    // the band is x 19..80 from row 63; a tank step copies it one row down and the row it leaves
    // keeps its pixels, so row 63 becomes the water above the moving surface
    int water = 0;
    for (int x = 19; x <= 80; ++x) water += is_water(s.at(x, 63));
    EXPECT_GT(water, 62 / 2) << "the band's top row is water";
    for (int x = 19; x <= 80; ++x) {
        EXPECT_NE(s.at(x, 63), 0) << "column " << x;
        for (int y = 73; y <= 180; ++y) ASSERT_EQ(s.at(x, y), s.at(x, 72)) << "column " << x << " row " << y << ": the band would leave a seam";
    }
}

TEST(Art, TheHighScoreRowsStandOnTheirCursorColours) {
    const Image t = pcx_image("score.vor");
    for (int r = 0; r < 10; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const int y = 15 + 18 * r;
        const std::uint8_t back = r == 0 ? kRowTop : kRowOther;
        EXPECT_EQ(plain(t, 92, y, 163, y + 8), back) << "name and cursor";
        EXPECT_EQ(plain(t, 182, y, 253, y + 7), back) << "score";
        EXPECT_EQ(plain(t, 264, y, 279, y + 7), back) << "level";
    }
    EXPECT_GT(luma(colour(kText)) - luma(colour(kRowTop)), 25.0);
    EXPECT_GT(luma(colour(kText)) - luma(colour(kRowOther)), 25.0);
}

TEST(Art, TheIntermissionLeavesPlainLinesForTheCredits) {
    const Image v = pcx_image("vorn2.vor");
    for (int y : {165, 180}) {
        const int c = plain(v, 27, y, 27 + 34 * 8 - 1, y + 7);
        ASSERT_GE(c, 0) << "line " << y;
        EXPECT_NE(c, 0);
        EXPECT_GT(luma(colour(kCredit)) - luma(colour(static_cast<std::uint8_t>(c))), 25.0);
    }
}

TEST(Art, TheBackgroundsAreRampColoursInSmoothBands) {
    std::set<Bytes> seen;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("scrback" + std::to_string(n));
        const Image b = pcx_image("scrback" + std::to_string(n) + ".vor");
        EXPECT_TRUE(seen.insert(b.px).second) << "the same as another background";
        long ramp = 0, pairs = 0, smooth = 0, wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const std::uint8_t c = b.at(x, y);
                wrong += c == kWell || is_water(c);
                if (!is_ramp(c)) continue;
                ++ramp;
                if (x + 1 < 320 && is_ramp(b.at(x + 1, y))) {
                    const int d = (b.at(x + 1, y) - c + 20) % 20;
                    ++pairs;
                    smooth += d <= 2 || d >= 18;
                }
            }
        EXPECT_EQ(wrong, 0) << "a background in the well's or the water's colours would flash or shimmer";
        EXPECT_GT(ramp * 10, 320L * 200 * 4) << "mostly ramp colours, so the level's hue shows";
        EXPECT_GT(smooth * 100, pairs * 95) << "neighbours a step or two apart ripple; farther apart flicker";
    }
}

TEST(Art, TheColoursDoTheirJobs) {
    // a rejected piece's red flash leaves entry 1 black: any other colour would change the well
    // for good at the first rejection
    const Rgb well = colour(kWell);
    EXPECT_EQ(well.r + well.g + well.b, 0) << "the empty well is black, as it is after the red flash";
    std::set<std::array<int, 3>> blues;
    for (int i = 2; i <= 7; ++i) {
        const Rgb w = colour(static_cast<std::uint8_t>(i));
        EXPECT_GT(w.b, w.r);
        EXPECT_GT(w.b, w.g);
        blues.insert({w.r, w.g, w.b});
    }
    EXPECT_EQ(blues.size(), 6u) << "six different blues, or the rotation does not show";
}

TEST(Art, TheSpillOnlyEverGrows) {
    const auto frames = read_bank(read_file(asset("water.bmp")), 1444);
    ASSERT_EQ(frames.size(), 18u);
    for (std::size_t k = 1; k < frames.size(); ++k)
        for (std::size_t i = 0; i < frames[k].px.size(); ++i) {
            if (frames[k - 1].px[i] != 0) {
                ASSERT_NE(frames[k].px[i], 0) << "frame " << k << " pixel " << i;
            }
        }
    long wet = 0, blue = 0;
    for (std::uint8_t c : frames.back().px)
        if (c) ++wet, blue += is_water(c);
    EXPECT_GT(wet, 200);
    EXPECT_GT(blue * 10, wet * 8) << "the spill shimmers with the water";
}

TEST(Art, EveryLevelAndFrameHasItsOwnPicture) {
    for (const BankLayout& b : {banks()[1], banks()[2]}) {
        std::set<Bytes> seen;
        for (const Image& im : read_bank(read_file(asset(b.name)), b.record_bytes)) {
            EXPECT_TRUE(seen.insert(im.px).second) << b.name;
        }
    }
}

}  // namespace
