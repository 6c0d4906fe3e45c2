// The C library services of the machine: rand, the text screen, exit, the heap, files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pc_support.hpp"

namespace {

using pctest::PcTest;
using pctest::TempDir;

// Checks the rand, text screen, code page, exit, heap and file services of the emulated PC through
// their public calls alone. Every TEST_F starts on a machine newly booted by PcTest, so the random
// sequence, the screen and the heap begin afresh; a test that needs another start or a small heap
// calls boot() again. The rand tests compare draw(), which advances the machine's sequence, with
// reference_rand(), which keeps its own state. The code page tests need no fixture and call the
// translators directly.
class PcServices : public PcTest {};

// The classic recurrence, worked in 64 bits and reduced by hand.
std::vector<int> reference_rand(std::uint64_t seed, int n) {
    std::vector<int> out;
    std::uint64_t next = seed % 4294967296ull;
    for (int i = 0; i < n; ++i) {
        // The product cannot overflow: next is below 2^32 and the multiplier below 2^31, so 64
        // bits hold it before the remainder is taken.
        next = (next * 1103515245ull + 12345ull) % 4294967296ull;
        // Bits 16 to 30 make the result, 0 to 32767. From seed 1 the first state is 1103527590,
        // and shifted right by 16 that is 16838.
        out.push_back(static_cast<int>((next >> 16) & 0x7FFF));
    }
    return out;
}

std::vector<int> draw(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(pc::rand());
    return out;
}

TEST_F(PcServices, RandFromBootSeedOne) {
    const std::vector<int> got = draw(1000);
    EXPECT_EQ(got, reference_rand(1, 1000));
    // Fixed numbers as well, so that a mistake made alike in the machine and in reference_rand()
    // still shows.
    EXPECT_EQ(got[0], 16838);
    EXPECT_EQ(got[1], 5758);
    EXPECT_EQ(got[2], 10113);
}

TEST_F(PcServices, SrandRepeatsASequence) {
    for (unsigned seed : {0u, 1u, 42u, 1700000000u, 0xFFFFFFFFu}) {
        pc::srand(seed);
        const std::vector<int> first = draw(50);
        pc::srand(seed);
        EXPECT_EQ(draw(50), first) << seed;
        // Repeating is not enough: a wrong sequence could repeat too, so it must also be the one
        // the seed stands for.
        EXPECT_EQ(first, reference_rand(seed, 50)) << seed;
    }
    boot();
    EXPECT_EQ(draw(3), reference_rand(1, 3));  // boot puts the seed back to 1
}

TEST_F(PcServices, PrintAndPrintfKeepTheBytes) {
    // The length is passed because the text holds a zero byte, which must reach the screen and not
    // end the text.
    pc::print("ab\0c", 4);
    // 13 characters before the name, 8 in it and 7 after it, newline included, make 28.
    EXPECT_EQ(pc::printf("There is not %s . . .\n", "font.bmp"), 28);
    const char beta[] = {'v', ' ', static_cast<char>(0xE1), '\n'};
    pc::print(beta, sizeof beta);
    EXPECT_EQ(pc::text_screen(), std::string("ab\0c", 4) + "There is not font.bmp . . .\n" +
                                     std::string(beta, sizeof beta));
    boot();
    EXPECT_EQ(pc::text_screen(), "");
}

TEST_F(PcServices, PrintfOfALongLine) {
    const std::string blanks(300, ' ');
    // 300 blanks, the bar and the two characters of -7 make 303; the screen text gets no break at
    // any column.
    EXPECT_EQ(pc::printf("%s|%d", blanks.c_str(), -7), 303);
    EXPECT_EQ(pc::text_screen(), blanks + "|-7");
}

TEST(PcCp437, TranslatesToUtf8) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"\xE1", "ß"},
        {"Hello, World! 0123 ~", "Hello, World! 0123 ~"},
        {"\n\r\t\a\b", "\n\r\t\a\b"},  // the console acts on these
        {"\xC9\xCD\xBB", "╔═╗"},
        {"\xBA\xB3\xC4\xDA\xBF\xC0\xD9", "║│─┌┐└┘"},
        {"\xDB\xB0\xB1\xB2", "█░▒▓"},
        {"\x81\x84\x94\x8E\x99\x9A", "üäöÄÖÜ"},
        {"\xE0\xE3\xF8\xFD\xFE", "απ°²■"},
        {"\x01\x03\x7F", "☺♥⌂"},
        {std::string(1, '\0'), " "},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::cp437_to_utf8(c.bytes), c.utf8) << c.utf8;
}

TEST(PcCp437, EveryGlyphIsItsOwn) {
    std::set<std::string> seen;
    // Byte 0 is left out because it shows as a blank, which 0x20 already gives.
    for (int b = 1; b < 256; ++b) {
        // These five pass through as control characters and have no glyph here.
        if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) continue;
        const std::string g = pc::cp437_to_utf8(std::string(1, static_cast<char>(b)));
        EXPECT_FALSE(g.empty()) << b;
        EXPECT_TRUE(seen.insert(g).second) << "byte " << b << " repeats " << g;
        // Printable ASCII must stay as it is; 0x7F is excepted because it shows as a house.
        if (b < 0x80 && b >= 0x20 && b != 0x7F) {
            EXPECT_EQ(g, std::string(1, static_cast<char>(b)));
        }
    }
}

// A host's own words (a player's path) on the machine's screen: what the code page has comes
// back as it was; what it has not, or a broken sequence, is one '?' each.
TEST(PcCp437, Utf8ComesBackWhereTheCodePageHasIt) {
    // The euro case is written as two literals because a hex escape would otherwise take the
    // following 5 as one more digit.
    const struct {
        const char *utf8, *shown;
    } cases[] = {
        {"/home/ann/score.dat", "/home/ann/score.dat"},
        {"/home/zo\xC3\xAB/\xCE\xB1\xC3\x9F", "/home/zo\xC3\xAB/\xCE\xB1\xC3\x9F"},  // ë, α, ß
        {"\xE2\x82\xAC" "5", "?5"},                                                      // € is not in it
        {"\xF0\x9F\x98\x80!", "?!"},                                                    // nor an emoji
        {"a\xC3", "a?"},                                                                 // cut short
        {"\x80\xBFx", "??x"},                                                           // no start byte
        {"\xC3(", "?("},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::cp437_to_utf8(pc::utf8_to_cp437(c.utf8)), c.shown) << c.utf8;
}

TEST_F(PcServices, ExitReportsTheStatusAsTheSystemDoes) {
    struct Case {
        int status;
        int reported;
    };
    // Only the low eight bits of a status survive: 256 becomes 0 and -2 becomes 254.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{-1, 255}, Case{255, 255}, Case{256, 0}, Case{-2, 254}}) {
        try {
            pc::exit(c.status);
        } catch (const pc::ExitProgram& e) {
            EXPECT_EQ(e.status, c.reported) << c.status;
        }
    }
}

TEST_F(PcServices, HeapGivesBlocksWithinItsSize) {
    // The second option is the heap size in bytes, here 1000.
    boot(pc::BootOptions{0, 1000});
    pc::HeapBlock a = pc::alloc(600);
    ASSERT_NE(a, nullptr);
    a[0] = 1;
    a[599] = 2;
    EXPECT_EQ(pc::alloc(401), nullptr);
    // 600 + 400 fills the heap exactly, so only the requested bytes count, with no overhead per
    // block.
    pc::HeapBlock b = pc::alloc(400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pc::alloc(1), nullptr);
    a.reset();
    pc::HeapBlock c = pc::alloc(600);
    EXPECT_NE(c, nullptr);
    // With 1000 bytes in use, adding this largest size would wrap round to 999 and seem to fit, so
    // the check must not rely on that sum.
    EXPECT_EQ(pc::alloc(static_cast<std::size_t>(-1)), nullptr);
}

TEST_F(PcServices, HeapBlockOutlivingABootDoesNotCountInTheNewOne) {
    boot(pc::BootOptions{0, 1000});
    pc::HeapBlock old = pc::alloc(800);
    ASSERT_NE(old, nullptr);
    boot(pc::BootOptions{0, 1000});
    pc::HeapBlock fresh = pc::alloc(900);
    ASSERT_NE(fresh, nullptr);
    // Were these 800 bytes credited to the new heap, its use would drop from 900 to 100 and the
    // next request for 101 would succeed.
    old.reset();
    EXPECT_EQ(pc::alloc(101), nullptr);  // the old block's bytes were not handed back twice
    EXPECT_NE(pc::alloc(100), nullptr);
}

TEST_F(PcServices, FileRoundTripAndShortRead) {
    TempDir dir;
    // 13, 10 and 26 are bytes a text mode might convert or take as the end of the file; they must
    // come back unchanged.
    const std::uint8_t data[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 13, 10, 26, 9};
    {
        pc::File f = pc::File::open_write("score.dat");
        ASSERT_TRUE(f.ok());
        EXPECT_EQ(f.write(data, sizeof data), sizeof data);
        EXPECT_TRUE(f.flush());
        EXPECT_TRUE(f.close());
        EXPECT_FALSE(f.ok());
        EXPECT_FALSE(f.close());
    }
    pc::File f = pc::File::open_read("score.dat");
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.length(), 10);
    std::uint8_t buf[16] = {};
    EXPECT_EQ(f.read(buf, sizeof buf), sizeof data);  // short: the file has ten bytes
    EXPECT_EQ(std::memcmp(buf, data, sizeof data), 0);
    EXPECT_EQ(f.read(buf, 1), 0u);
    EXPECT_TRUE(f.seek(4));
    // Reads the bytes at 4, 5 and 6, which are 0x80, 0xFF and 13, and leaves the position at 7.
    EXPECT_EQ(f.read(buf, 3), 3u);
    EXPECT_EQ(buf[0], 0x80);
    EXPECT_EQ(buf[2], 13);
    // A refused seek must not move the position either: the one-byte read below still finds the 10
    // at position 7.
    EXPECT_FALSE(f.seek(-1));
    EXPECT_EQ(f.length(), 10);
    EXPECT_EQ(f.read(buf, 1), 1u);  // length() kept the position
    EXPECT_EQ(buf[0], 10);

    pc::File moved = std::move(f);
    // Moving hands the open file over, and the source then answers like a closed one.
    EXPECT_FALSE(f.ok());
    EXPECT_TRUE(moved.ok());
}

TEST_F(PcServices, MissingFilesAndClosedFiles) {
    TempDir dir;
    pc::File f = pc::File::open_read("font.bmp");
    EXPECT_FALSE(f.ok());
    // A file that did not open throws nothing: length() gives -1, reads and writes give 0, the
    // rest give false.
    EXPECT_EQ(f.length(), -1);
    std::uint8_t b = 0;
    EXPECT_EQ(f.read(&b, 1), 0u);
    EXPECT_EQ(f.write(&b, 1), 0u);
    EXPECT_FALSE(f.seek(0));
    EXPECT_FALSE(f.flush());
    EXPECT_FALSE(pc::File::open_write("no/such/folder/x").ok());
    EXPECT_FALSE(pc::remove_file("font.bmp"));
    EXPECT_FALSE(pc::rename_file("font.bmp", "x"));
}

TEST_F(PcServices, RenameReplacesTheTarget) {
    TempDir dir;
    auto write = [](const char* name, const char* text) {
        pc::File f = pc::File::open_write(name);
        f.write(text, std::strlen(text));
        // Returns the answer of close(), so that a failed write stops the test at its ASSERT_TRUE.
        return f.close();
    };
    ASSERT_TRUE(write("score.dat", "old"));
    ASSERT_TRUE(write("score.tmp", "new!"));
    EXPECT_TRUE(pc::rename_file("score.tmp", "score.dat"));
    EXPECT_FALSE(std::filesystem::exists("score.tmp"));
    pc::File f = pc::File::open_read("score.dat");
    // Four bytes can only be "new!", since "old" has three.
    EXPECT_EQ(f.length(), 4);
    EXPECT_TRUE(pc::remove_file("score.dat"));
    EXPECT_FALSE(std::filesystem::exists("score.dat"));
}

TEST_F(PcServices, WriteFailureIsReportedByClose) {
    // On Linux every write to this device fails as if the disk were full; elsewhere it may not
    // exist.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    pc::File f = pc::File::open_write("/dev/full");
    ASSERT_TRUE(f.ok());
    // 65536 bytes, and the answer of write() is dropped: buffering decides when the failure
    // appears, but close() must report it in either case.
    const std::vector<std::uint8_t> block(1 << 16, 0xAA);
    (void)f.write(block.data(), block.size());
    EXPECT_FALSE(f.close());
}

}  // namespace
