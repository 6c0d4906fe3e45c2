// Every data file read back through the game's own readers, on a fresh emulated PC.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "asset_reader.hpp"
#include "gfx/palette.hpp"
#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "pc/pc.hpp"
#include "support/fixture.hpp"

namespace {

using namespace assettest;

// The game reads its files from the current folder: run each test in the folder of the build's files.
class GameReaders : public pwtest::MachineTest {
protected:
    // The old folder is saved before the change so that TearDown can restore it; the working
    // folder belongs to the whole process, and later tests would otherwise start in the asset
    // folder.
    void SetUp() override {
        MachineTest::SetUp();
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(asset_dir());
    }
    void TearDown() override { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

TEST_F(GameReaders, ThePaletteFileGoesIntoTheRegistersAsStored) {
    pw::_loaddax("screen.dax");
    const Bytes dax = read_file(asset("screen.dax"));
    const std::uint8_t* dac = pc::dac();
    // Entry i takes three bytes from 32 + 3 x i, so entry 255 ends at byte 799. Red is also
    // compared in the register array itself, which would expose a getter that rescales what it
    // returns.
    for (int i = 0; i < 256; ++i) {
        pw::_palette e{};
        pw::_getpalette(static_cast<pw::sint>(i), &e);
        EXPECT_EQ(e.R, dax[32 + 3 * i]) << "entry " << i;
        EXPECT_EQ(e.G, dax[33 + 3 * i]) << "entry " << i;
        EXPECT_EQ(e.B, dax[34 + 3 * i]) << "entry " << i;
        EXPECT_EQ(dac[3 * i], dax[32 + 3 * i]) << "register " << i;
    }
}

TEST_F(GameReaders, EveryScreenPictureDecodesAsOurReaderReadsIt) {
    for (const std::string& n : pictures()) {
        SCOPED_TRACE(n);
        // The buffer holds exactly 320 x 200 pixels. The 0xEE fill makes pixels that the decoder
        // skips differ from the picture, unless the picture has that colour there.
        std::vector<pw::uchar> screen(64000, 0xEE);
        pw::_pcx2mem(n.c_str(), screen.data(), 0, screen.size());
        EXPECT_EQ(Bytes(screen.begin(), screen.end()), pcx_image(n).px);
    }
}

TEST_F(GameReaders, TheRejectedPieceTileBecomesATwentyByEighteenRecord) {
    pw::uchar rec[pw::kTileBytes];
    std::memset(rec, 0xEE, sizeof rec);
    // With kPcxRecordHeader the result is expected to be a bank-style record: a four-byte size
    // header, then the pixels.
    pw::_pcx2mem("out.pcc", rec, pw::kPcxRecordHeader, sizeof rec);
    EXPECT_EQ(pw::record_width(rec), 20);
    EXPECT_EQ(pw::record_height(rec), 18);
    EXPECT_EQ(Bytes(rec + 4, rec + sizeof rec), pcx_image("out.pcc").px);
}

TEST_F(GameReaders, EveryRecordOfEveryBankIsReadWholeAndFits) {
    for (const BankLayout& b : banks()) {
        SCOPED_TRACE(b.name);
        const auto ours = read_bank(read_file(asset(b.name)), b.record_bytes);
        for (int i = 0; i < b.records; ++i) {
            std::vector<pw::uchar> rec(b.record_bytes, 0xEE);
            const pw::slong offset = pw::kBankHeader + static_cast<pw::slong>(i) * b.record_bytes;
            // Elements are one byte long, so the returned count is a byte count and a short read
            // shows directly. record_fits then gets both that count and the buffer's capacity.
            const std::size_t got = pw::_loadfile(b.name, rec.data(), offset, 1, static_cast<pw::uint>(b.record_bytes));
            ASSERT_EQ(got, static_cast<std::size_t>(b.record_bytes)) << "record " << i;
            EXPECT_TRUE(pw::record_fits(rec.data(), got, rec.size())) << "record " << i;
            EXPECT_EQ(Bytes(rec.begin() + 4, rec.end()), ours[i].px) << "record " << i;
        }
    }
}

TEST_F(GameReaders, StartUpLoadsTheFontThePiecesAndTheRejectedTile) {
    pw::_load();
    const Bytes font = read_file(asset("font.bmp"));
    // The font has no header, so its 64 x 8 = 512 bytes compare from the start of the file; the
    // piece bank is compared from byte 32, after its header.
    EXPECT_EQ(std::memcmp(pw::font, font.data(), 512), 0);
    const Bytes items = read_file(asset("item.bmp"));
    EXPECT_EQ(std::memcmp(pw::block, items.data() + 32, sizeof pw::block), 0);
    EXPECT_EQ(pw::record_width(pw::out), 20);
    EXPECT_EQ(pw::record_height(pw::out), 18);
    EXPECT_EQ(Bytes(pw::out + 4, pw::out + pw::kTileBytes), pcx_image("out.pcc").px);
}

}  // namespace
