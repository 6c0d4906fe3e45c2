// Damaged data files: every reader of outside bytes keeps to its buffers whatever a file holds,
// and does what the game chose for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "gfx/palette.hpp"
#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "gfx_support.hpp"

namespace {

using gfxtest::Bytes;
using gfxtest::GfxTest;
using pwfiles::pcx_file;
using namespace pw;

enum class Reader { Tile, Screen, Palette, EndFrame };
// The reader must return for each outcome but Ends, and only Ends expects the program to stop.
// Partly has no check for EndFrame, so a frame case must not use it.
enum class Outcome {
    Ends,       // the missing-file way out, status 1
    Untouched,  // nothing written at all
    Decoded,    // the destination holds what the file says
    Partly,     // some of it, up to where the file ends
};

// The label in what both names the test and tags its failures. A file of nullopt and a file of
// Bytes{} are different cases: the first leaves no file on disk and must end the program, the
// second writes one of zero length and must be ignored.
struct Damaged {
    const char* what;
    Reader reader;
    std::optional<Bytes> file;  // none: the file is missing
    Outcome outcome;
};

// The corners are inclusive, so 0 to 19 by 0 to 17 is 20 x 18 = 360 pixels. All are 0x31, the
// value the Decoded check looks for in the last one.
Bytes tile_pcx() { return pcx_file(pwfiles::rle(Bytes(360, 0x31)), 0, 0, 19, 17); }
// A tile stored without runs, so that its body is long enough to lose some of it.
Bytes plain_tile_pcx() {
    // PCX takes bytes of 0xC0 and above as run counts. Values of 1 to 50 stay below that, so each
    // one stands for a single pixel. The last pixel would be 1 + 359 % 50 = 10 and is set to 0x31
    // to suit the Decoded check.
    Bytes px(360);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(1 + i % 50);
    px[359] = 0x31;
    return pcx_file(px, 0, 0, 19, 17);
}
Bytes screen_pcx() { return pcx_file(pwfiles::rle(Bytes(64000, 0x32)), 0, 0, 319, 199); }
// Changes one byte of a copy. The offsets used below are those of the PCX header: 0 maker, 1
// version, 2 encoding, 3 bits per pixel, 4 left edge, 8 and 9 right edge (low byte first), 10
// bottom edge. The index is not checked, so it must lie within the file.
Bytes with_id(Bytes f, std::size_t at, std::uint8_t v) {
    f[at] = v;
    return f;
}
// A resize also grows, filling up with zeros, so n has to be below the file's length for the case
// to lose anything.
Bytes cut(Bytes f, std::size_t n) {
    f.resize(n);
    return f;
}
// The test reads the record at index 5, so the bank needs all six. A 40 x 27 frame takes 4 + 1080
// = 1084 bytes, which fills a record exactly.
Bytes end_bank(int w, int h) { return pwfiles::bank_file(6, kEndFrameBytes, w, h); }

const char* name_of(Reader r) {
    switch (r) {
    case Reader::Tile: return "out.pcc";
    case Reader::Screen: return "screen.vor";
    case Reader::Palette: return "screen.dax";
    default: return "end.bmp";
    }
}

class DamagedFiles : public GfxTest, public ::testing::WithParamInterface<Damaged> {};

// Marks the video memory, the palette and the buffer with known values, runs one reader on the
// damaged file, then tells from the marks what was written.
TEST_P(DamagedFiles, StayInsideTheirBuffers) {
    const Damaged& c = GetParam();
    const char* name = name_of(c.reader);
    if (c.file) write(name, *c.file);
    // The pattern must go in before the snapshot. It leaves (63999 * 7 + 199) & 0xFF = 0xC0 in the
    // last visible pixel, which differs from the 0x32 of the screen files, so a full decode and a
    // partial one can be told apart.
    pattern();
    const Bytes screen_before = snapshot();
    const _palette mark{9, 9, 9};
    for (int n = 0; n < 256; ++n) _setpalette(static_cast<sint>(n), &mark);
    // The fill 0x5A differs from the guard value 0xA5. The size is that of an end frame, and a
    // tile uses only the front of it.
    gfxtest::Guarded<1084> buf(0x5A);
    std::size_t got = 0;
    const auto status = gfxtest::exit_status([&] {
        switch (c.reader) {
        case Reader::Tile: _pcx2mem(name, buf.data(), kPcxRecordHeader, kTileBytes); break;
        case Reader::Screen: pcx_to_screen(name, 0); break;
        case Reader::Palette: _loaddax(name); break;
        case Reader::EndFrame:
            // Reads the sixth record. A bank cut to 32 + 5 * 1084 bytes has nothing left at this
            // offset, and one cut 500 bytes later has only part of the record.
            got = _loadfile(name, buf.data(), kBankHeader + 5 * static_cast<slong>(kEndFrameBytes), 1, kEndFrameBytes);
            // Drawing depends on record_fits, given the byte count and the header just read, so a
            // short or lying record is loaded but not drawn.
            if (record_fits(buf.data(), got, kEndFrameBytes)) _putimage(100, 50, buf.data(), kOpCopy, kEndFrameBytes);
            break;
        }
    });
    // Checked before the outcomes are told apart, so a write outside the buffer also fails a case
    // that ends the program.
    ASSERT_TRUE(buf.guards_intact()) << c.what;
    if (c.reader == Reader::Tile) {
        // For a tile the rest of the buffer serves as a further guard: nothing past the tile's own
        // record may change.
        for (std::size_t i = kTileBytes; i < kEndFrameBytes; ++i) ASSERT_EQ(buf[i], 0x5A) << c.what << " byte " << i;
    }
    const Bytes screen = snapshot();
    if (c.reader != Reader::EndFrame) {
        // The visible picture is 320 x 200 = 64000 bytes, and video memory beyond it must stay as
        // it was.
        ASSERT_TRUE(std::equal(screen_before.begin() + 64000, screen_before.end(), screen.begin() + 64000)) << c.what;
    }
    if (c.outcome == Outcome::Ends) {
        ASSERT_TRUE(status.has_value()) << c.what;
        EXPECT_EQ(*status, 1);
        EXPECT_NE(pc::text_screen().find(std::string("There is not ") + name), std::string::npos);
        return;
    }
    ASSERT_FALSE(status.has_value()) << c.what;
    _palette first{}, last{};
    _getpalette(0, &first);
    _getpalette(255, &last);
    // Only two bytes are sampled: the first of the record and byte 363, which is the last pixel of
    // a tile (4 + 359).
    const bool buffer_written = buf[0] != 0x5A || buf[363] != 0x5A;
    const bool screen_written = screen != screen_before;
    const bool palette_written = first.R != 9 || last.R != 9;
    switch (c.outcome) {
    case Outcome::Ends:
        break;
    case Outcome::Untouched:
        EXPECT_FALSE(screen_written || palette_written) << c.what;
        if (c.reader != Reader::EndFrame) { EXPECT_FALSE(buffer_written) << c.what; }
        // A refused frame may already be in the buffer, so the buffer is not required to be
        // untouched here; what counts is that record_fits turns it down.
        if (c.reader == Reader::EndFrame) { EXPECT_FALSE(record_fits(buf.data(), got, kEndFrameBytes)) << c.what; }
        break;
    case Outcome::Decoded:
        if (c.reader == Reader::Tile) { EXPECT_EQ(buf[363], 0x31) << c.what; }
        if (c.reader == Reader::Screen) { EXPECT_EQ(screen[63999], 0x32) << c.what; }
        if (c.reader == Reader::Palette) { EXPECT_TRUE(palette_written) << c.what; }
        if (c.reader == Reader::EndFrame) { EXPECT_TRUE(screen_written) << c.what; }
        break;
    case Outcome::Partly:
        if (c.reader == Reader::Tile) { EXPECT_TRUE(buffer_written && buf[363] == 0x5A) << c.what; }
        if (c.reader == Reader::Screen) { EXPECT_TRUE(screen_written && screen[63999] == screen_before[63999]) << c.what; }
        if (c.reader == Reader::Palette) { EXPECT_TRUE(first.R != 9 && last.R == 9) << c.what; }
        break;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so "tile of 4 bits"
// becomes "tileof4bits". Labels must still differ once spaces and signs are gone, since duplicate
// names are refused.
std::string case_name(const ::testing::TestParamInfo<Damaged>& info) {
    std::string s;
    for (const char* p = info.param.what; *p != '\0'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) s += *p;
    return s;
}

// Some cases turn on a limit. A right edge of 20 makes a tile 21 wide, and a high byte of 0x7F
// makes that edge 32531. A 40 x 28 frame needs 4 + 1120 = 1124 bytes, over the 1084 of its record.
// For -40 x -27 the product is again 1080, so only a test of the signs can refuse it. A body of
// 65536 bytes is the first length that 16 bits cannot hold. Bodies that merely decode to too many
// pixels still count as decoded, with the surplus dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFiles,
    ::testing::Values(
        Damaged{"tile missing", Reader::Tile, std::nullopt, Outcome::Ends},
        Damaged{"tile empty", Reader::Tile, Bytes{}, Outcome::Untouched},
        Damaged{"tile header cut short", Reader::Tile, cut(tile_pcx(), 10), Outcome::Untouched},
        Damaged{"tile shorter than its palette block", Reader::Tile, cut(tile_pcx(), 800), Outcome::Untouched},
        Damaged{"tile body cut short", Reader::Tile, cut(plain_tile_pcx(), plain_tile_pcx().size() - 100), Outcome::Partly},
        Damaged{"tile stored without runs", Reader::Tile, plain_tile_pcx(), Outcome::Decoded},
        Damaged{"tile of another maker", Reader::Tile, with_id(tile_pcx(), 0, 0x0B), Outcome::Untouched},
        Damaged{"tile of version 3", Reader::Tile, with_id(tile_pcx(), 1, 0x03), Outcome::Untouched},
        Damaged{"tile not run length encoded", Reader::Tile, with_id(tile_pcx(), 2, 0x00), Outcome::Untouched},
        Damaged{"tile of 4 bits", Reader::Tile, with_id(tile_pcx(), 3, 0x04), Outcome::Untouched},
        Damaged{"tile wider than its record", Reader::Tile, with_id(tile_pcx(), 8, 20), Outcome::Untouched},
        Damaged{"tile with its corners swapped", Reader::Tile, with_id(tile_pcx(), 4, 30), Outcome::Untouched},
        Damaged{"tile with a huge size", Reader::Tile, with_id(tile_pcx(), 9, 0x7F), Outcome::Untouched},
        Damaged{"tile body too long", Reader::Tile, pcx_file(Bytes(70000, 1), 0, 0, 19, 17), Outcome::Untouched},
        Damaged{"tile that decodes too long", Reader::Tile, pcx_file(Bytes(2000, 0x31), 0, 0, 19, 17), Outcome::Decoded},
        Damaged{"tile whole", Reader::Tile, tile_pcx(), Outcome::Decoded},
        Damaged{"screen missing", Reader::Screen, std::nullopt, Outcome::Ends},
        Damaged{"screen empty", Reader::Screen, Bytes{}, Outcome::Untouched},
        Damaged{"screen body too long", Reader::Screen, pcx_file(Bytes(65536, 1), 0, 0, 319, 199), Outcome::Untouched},
        Damaged{"screen larger than the screen", Reader::Screen, with_id(screen_pcx(), 10, 200), Outcome::Untouched},
        Damaged{"screen body cut short", Reader::Screen, cut(screen_pcx(), 1500), Outcome::Partly},
        Damaged{"screen that decodes too long", Reader::Screen, pcx_file(Bytes(65000, 0x32), 0, 0, 319, 199),
                Outcome::Decoded},
        Damaged{"screen wrong header", Reader::Screen, with_id(screen_pcx(), 0, 0), Outcome::Untouched},
        Damaged{"palette missing", Reader::Palette, std::nullopt, Outcome::Ends},
        Damaged{"palette empty", Reader::Palette, Bytes{}, Outcome::Untouched},
        Damaged{"palette header only", Reader::Palette, Bytes(32, 1), Outcome::Untouched},
        Damaged{"palette cut short", Reader::Palette, pwfiles::dax_file(700), Outcome::Partly},
        Damaged{"palette whole", Reader::Palette, pwfiles::dax_file(), Outcome::Decoded},
        Damaged{"frame missing", Reader::EndFrame, std::nullopt, Outcome::Ends},
        Damaged{"frame bank empty", Reader::EndFrame, Bytes{}, Outcome::Untouched},
        Damaged{"frame cut short", Reader::EndFrame, cut(end_bank(40, 27), 32 + 5 * 1084 + 500), Outcome::Untouched},
        Damaged{"frame bank without the frame", Reader::EndFrame, cut(end_bank(40, 27), 32 + 5 * 1084), Outcome::Untouched},
        Damaged{"frame header lies", Reader::EndFrame, end_bank(40, 28), Outcome::Untouched},
        Damaged{"frame header negative", Reader::EndFrame, end_bank(-40, -27), Outcome::Untouched},
        Damaged{"frame header zero", Reader::EndFrame, end_bank(0, 27), Outcome::Untouched},
        Damaged{"frame whole", Reader::EndFrame, end_bank(40, 27), Outcome::Decoded}),
    case_name);

}  // namespace
