// The record reader, the sprite banks and the resources kept for the whole run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "gfx_support.hpp"

namespace {

using gfxtest::Bytes;
using gfxtest::GfxTest;
using namespace pw;

using Resources = GfxTest;

TEST_F(Resources, TheLastLevelPictureLiesPastSixtyFourKilobytes) {
    write("number.bmp", pwfiles::bank_file(12, kNumberBytes, 80, 81));
    std::vector<uchar> pic(kNumberBytes, 0);
    // The twelfth record starts at 32 + 11 * 6484 = 71356, a record being 4 header bytes and 80 *
    // 81 pixels. An offset cut to 16 bits would become 5820 and land inside the first record.
    const slong offset = kBankHeader + slong{11} * static_cast<slong>(kNumberBytes);
    EXPECT_EQ(offset, 71356);
    EXPECT_EQ(_loadfile("number.bmp", pic.data(), offset, 1, static_cast<pw::uint>(kNumberBytes)), kNumberBytes);
    // Byte 4 is the first pixel after the size words, and the bank numbers its records from 1, so
    // 12 proves that the right record was read.
    EXPECT_EQ(pic[4], 12);
    EXPECT_TRUE(record_fits(pic.data(), kNumberBytes, kNumberBytes));
}

TEST_F(Resources, LoadFileReadsBlocksOneAfterAnotherAndTellsHowMany) {
    // Each byte holds its own position in the file, so a value in the buffer tells which offset it
    // came from.
    Bytes f(32 + 25);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(i);
    write("bank.bmp", f);
    gfxtest::Guarded<30> buf(0xEE);
    // Three blocks of 10 are asked for but 25 bytes follow offset 32. The result counts bytes, not
    // blocks, and includes the part of the last block that was there.
    EXPECT_EQ(_loadfile("bank.bmp", buf.data(), 32, 3, 10), 25u) << "a short file is read as far as it goes";
    EXPECT_EQ(buf[0], 32);
    EXPECT_EQ(buf[24], 56);
    EXPECT_EQ(buf[25], 0xEE) << "what was not read keeps what it held";
    EXPECT_TRUE(buf.guards_intact());

    // No blocks, an offset past the end and a negative offset each give 0 and leave the buffer as
    // the first read left it.
    EXPECT_EQ(_loadfile("bank.bmp", buf.data(), 0, 0, 10), 0u);
    EXPECT_EQ(_loadfile("bank.bmp", buf.data(), 1000, 1, 10), 0u);
    EXPECT_EQ(_loadfile("bank.bmp", buf.data(), -1, 1, 10), 0u);
    EXPECT_EQ(buf[0], 32);
    EXPECT_TRUE(buf.guards_intact());
}

TEST_F(Resources, AMissingFileEndsTheProgramWhateverIsAsked) {
    uchar b[8];
    // The first call asks for zero blocks, so a missing file must end the program even when
    // nothing would be read.
    for (const auto& f : std::vector<std::function<void()>>{
             [&] { _loadfile("water.bmp", b, 32, 0, 1444); },
             [&] { _loadfile("water.bmp", b, 32, 1, 8); },
             [] { _existfile("water.bmp"); }}) {
        pc::boot_for_test();
        const auto status = gfxtest::exit_status(f);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 1);
        EXPECT_NE(pc::text_screen().find("There is not water.bmp . . .\n"), std::string::npos);
    }
    // An empty file is enough for _existfile: an exit status without a value means that the call
    // returned.
    write("water.bmp", {});
    EXPECT_FALSE(gfxtest::exit_status([] { _existfile("water.bmp"); }).has_value());
}

struct FitCase {
    std::size_t bytes_read, record_bytes;
    int w, h;
    bool fits;
};
class RecordFits : public ::testing::TestWithParam<FitCase> {};

TEST_P(RecordFits, OnlyAWholeRecordWithAnHonestHeader) {
    const FitCase c = GetParam();
    // The buffer has at least 4 bytes because set_record_size writes a whole header, even in the
    // case whose record is said to hold 3.
    std::vector<uchar> rec(std::max<std::size_t>(c.record_bytes, 4), 0);
    set_record_size(rec.data(), static_cast<sint>(c.w), static_cast<sint>(c.h));
    EXPECT_EQ(record_fits(rec.data(), c.bytes_read, c.record_bytes), c.fits);
}

// A record needs 4 + w * h bytes: 40 by 27 takes 1084, while 41 by 27 takes 1111. The sides must
// be checked one by one, since -80 * -80 = 6400 would pass as a size, and the product needs more
// than 16 bits, since 32767 * 32767 cut to 16 bits is 1.
INSTANTIATE_TEST_SUITE_P(Headers, RecordFits,
                         ::testing::Values(FitCase{1084, 1084, 40, 27, true},     // 1,084 exactly
                                           FitCase{1444, 1444, 20, 20, true},     // smaller than its room
                                           FitCase{1084, 1084, 41, 27, false},    // claims more than it holds
                                           FitCase{1083, 1084, 40, 27, false},    // read short
                                           FitCase{0, 1084, 40, 27, false},
                                           FitCase{6484, 6484, 0, 10, false},
                                           FitCase{6484, 6484, 10, -1, false},
                                           FitCase{6484, 6484, -80, -80, false},  // a positive product
                                           FitCase{6484, 6484, 32767, 32767, false},
                                           FitCase{4, 4, 1, 0, false},
                                           FitCase{5, 5, 1, 1, true},
                                           FitCase{3, 3, 1, 1, false}));

class Load : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        write_files();
    }
    // Kept apart from SetUp so that a test can put the whole set back after removing one file.
    void write_files() {
        Bytes font(512, 0);
        // The values wrap at 256: the last byte, row 7 of glyph 63, is 511 * 3 = 1533, stored as
        // 253.
        for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i * 3);
        write("font.bmp", font);
        write("item.bmp", pwfiles::bank_file(48, kTileBytes, 20, 18));
        Bytes tile(360, 0x66);
        // The PCX corners are inclusive, so 0 to 19 and 0 to 17 describe the 20 by 18 picture that
        // the 360 bytes fill.
        write("out.pcc", pwfiles::pcx_file(pwfiles::rle(tile), 0, 0, 19, 17));
    }
};

TEST_F(Load, TheResidentResourcesAreRead) {
    _load();
    EXPECT_EQ(font[0][1], 3);
    EXPECT_EQ(font[63][7], static_cast<uchar>(511 * 3));
    EXPECT_EQ(block[0][0][4], 1);
    EXPECT_EQ(block[1][0][4], 17) << "record 16 goes to set 1, kind 0";
    EXPECT_EQ(block[2][15][363], 48);
    for (int k = 0; k < 48; ++k) EXPECT_TRUE(record_fits(block[k / 16][k % 16], kTileBytes, kTileBytes)) << k;
    EXPECT_EQ(record_width(out), 20);
    EXPECT_EQ(record_height(out), 18);
    EXPECT_EQ(out[363], 0x66);
}

TEST_F(Load, TilesTheFileDidNotHoldWholeAreNeverDrawn) {
    Bytes item = pwfiles::bank_file(48, kTileBytes, 20, 18);
    // The claim grows to at least 21 * 18 = 378 pixels, against the 360 that a tile's record has
    // room for.
    pwfiles::put16(item, 32 + 3 * kTileBytes, 21);       // tile 3 claims more than it holds
    item.resize(32 + 20 * kTileBytes + 100);              // tile 20 read in part, the rest not at all
    write("item.bmp", item);
    _load();
    // Tells whether a tile reaches the screen by comparing the picture before and after. The
    // pattern is painted afresh each time, so an earlier tile cannot hide the change.
    const auto draws = [](const uchar* rec) {
        pattern();
        const Bytes before = snapshot();
        _putimage(100, 100, rec, kOpCopy, kTileBytes);
        return snapshot() != before;
    };
    EXPECT_TRUE(draws(block[0][2]));
    EXPECT_FALSE(draws(block[0][3]));
    EXPECT_TRUE(draws(block[1][3]));  // tile 19
    EXPECT_FALSE(draws(block[1][4]));
    EXPECT_FALSE(draws(block[2][15]));
    // The check is told that all the bytes were read and still refuses. The 20 by 18 header in the
    // file would pass it, so _load must leave a part-read tile with a header that does not fit.
    EXPECT_FALSE(record_fits(block[1][4], kTileBytes, kTileBytes));
}

TEST_F(Load, EachMissingFileEndsTheStartUpNamingIt) {
    for (const char* name : {"font.bmp", "item.bmp", "out.pcc"}) {
        pc::boot_for_test();
        // Restores the file removed in the round before, so that exactly one is missing and the
        // message must name that one.
        write_files();
        ASSERT_EQ(std::remove(name), 0);
        const auto status = gfxtest::exit_status([] { _load(); });
        ASSERT_TRUE(status.has_value()) << name;
        EXPECT_EQ(*status, 1);
        EXPECT_NE(pc::text_screen().find(std::string("There is not ") + name + " . . .\n"), std::string::npos);
    }
}

}  // namespace
