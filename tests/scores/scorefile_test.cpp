// "score.dat": the record codec, the high score at start-up, the table read with its repairs,
// and writing the table so that the old file is never left half-written.
#include <filesystem>

#include "score_support.hpp"

namespace {

using namespace scoretest;

// The tests name their files without a path, so they rely on `dir_` being the current folder. It
// is made afresh for each test, so no "score.dat" carries over from one to the next.
class ScoreFile : public pwtest::MachineTest {
protected:
    pwtest::TempDir dir_;
};

// Copies ten bytes whatever the length of `name`, so callers must pass nine characters, padded
// with blanks, plus the closing NUL. The filler bytes keep their default value.
pw::_scr make_scr(const char* name, pw::slong score, pw::sint level) {
    pw::_scr r = pw::default_scr();
    std::memcpy(r.name, name, 10);
    r.score = score;
    r.brdnum = level;
    return r;
}

// Eleven places: the ten rows of the file and the spare one at index 10, which a save does not
// write.
std::vector<pw::_scr> table_read() {
    std::vector<pw::_scr> t(11);
    pw::readtable(t.data());
    return t;
}

// ---- the codec -------------------------------------------------------------------------------

TEST(ScoreCodec, WritesTheFieldsLittleEndianAtTheirOffsets) {
    // Every byte of the two numbers is different, so a swapped order shows: 0x01020304 must come
    // out as 04 03 02 01 and 0x0506 as 06 05.
    pw::_scr r = make_scr("ABC      ", 0x01020304, 0x0506);
    // Fifteen characters and the literal's NUL make up the sixteen filler bytes, offsets 16 to 31.
    std::memcpy(r.nouse, "0123456789abcde", 16);
    pw::uchar out[pw::kScrBytes];
    pw::encode_scr(r, out);
    const Bytes expect = {'A', 'B', 'C', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0x04, 0x03, 0x02, 0x01, 0x06, 0x05,
                          '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 0};
    EXPECT_EQ(Bytes(out, out + 32), expect);

    const pw::_scr back = pw::decode_scr(out);
    EXPECT_EQ(std::memcmp(back.name, r.name, 10), 0);
    EXPECT_EQ(back.score, r.score);
    EXPECT_EQ(back.brdnum, r.brdnum);
    EXPECT_EQ(std::memcmp(back.nouse, r.nouse, 16), 0);
}

TEST(ScoreCodec, NegativeFieldsRoundTrip) {
    const pw::_scr r = make_scr("Z        ", -2, -1);
    pw::uchar out[pw::kScrBytes];
    pw::encode_scr(r, out);
    // Offsets 10 to 13 hold the score and 14 to 15 the level. As 32 bits -2 is 0xFFFFFFFE, so FE
    // comes first.
    EXPECT_EQ(Bytes(out + 10, out + 16), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    const pw::_scr back = pw::decode_scr(out);
    EXPECT_EQ(back.score, -2);
    EXPECT_EQ(back.brdnum, -1);
}

TEST(ScoreCodec, TheNameAlwaysEndsAtOffsetNine) {
    Bytes in = record_bytes("ABCDEFGHI", 5, 1);
    // Overwrites the name's terminator. Unless the decoder puts a zero back, the string built
    // below would run on past the ten bytes of the name.
    in[9] = 'J';
    const pw::_scr r = pw::decode_scr(in.data());
    EXPECT_EQ(r.name[9], '\0');
    EXPECT_EQ(std::string(r.name), "ABCDEFGHI");
}

TEST(ScoreCodec, TheDefaultRecord) {
    pw::uchar out[pw::kScrBytes];
    pw::encode_scr(pw::default_scr(), out);
    // Ties the default row built by hand in the support header to the game's own. Every comparison
    // with `score_file` that pads with default rows depends on the two being equal.
    EXPECT_EQ(Bytes(out, out + 32), default_record());
}

// ---- the high score at start-up --------------------------------------------------------------

struct StartCase {
    // `before` is put in `pw::hiscore` ahead of the call and `after` is expected there afterwards.
    // With `file` false nothing is written and `bytes` is not used.
    const char* name;
    bool file;
    Bytes bytes;
    pw::slong before, after;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUp : public ScoreFile, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, ReadsTheHighScore) {
    const StartCase& c = GetParam();
    if (c.file) write_file("score.dat", c.bytes);
    pw::hiscore = c.before;
    pw::initscrsv();
    EXPECT_EQ(pw::hiscore, c.after);
    EXPECT_EQ(exists("score.dat"), c.file) << "start-up creates no file";
    if (c.file) {
        EXPECT_EQ(read_file("score.dat"), c.bytes) << "start-up changes no file";
    }
}

// Takes `b` by value, so appending to `kPrefix` leaves the shared constant unchanged.
Bytes with_bytes(Bytes b, std::initializer_list<std::uint8_t> tail) {
    b.insert(b.end(), tail);
    return b;
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores. In the foreign case the bytes 31 D4 00 00 are 0xD431, which is 54321.
INSTANTIATE_TEST_SUITE_P(
    Files, StartUp,
    ::testing::Values(
        StartCase{"no_file", false, {}, 0, 10000},
        StartCase{"our_file", true, score_file(123456), 0, 123456},
        // The signature is not looked at here.
        StartCase{"foreign_signature", true, with_bytes(Bytes(12, 0x55), {0x31, 0xD4, 0x00, 0x00}), 0, 54321},
        // A short field replaces only the bytes it has, the low ones.
        StartCase{"two_bytes", true, with_bytes(kPrefix, {0x34, 0x12}), 0x11223344, 0x11221234},
        StartCase{"no_bytes", true, kPrefix, 0x11223344, 0x11223344},
        StartCase{"empty", true, {}, 777, 777}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ---- the table read --------------------------------------------------------------------------

TEST_F(ScoreFile, NoFileAtTheTableWritesTheDefaultsFirst) {
    pw::hiscore = 25000;
    const auto t = table_read();
    EXPECT_EQ(read_file("score.dat"), score_file(25000));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(t[static_cast<std::size_t>(i)].score, 10000) << i;
        EXPECT_EQ(std::string(t[static_cast<std::size_t>(i)].name), "         ") << i;
        EXPECT_EQ(t[static_cast<std::size_t>(i)].brdnum, 0) << i;
    }
}

TEST_F(ScoreFile, TheTableComesFromTheFileAndTheHighScoreFromPlay) {
    write_file("score.dat", score_file(90000, {{"ANNA", 80000, 12}, {"BO", 70000, 3}}));
    // Differs from the 90000 in the file's header, so a read that took the header's value would be
    // noticed.
    pw::hiscore = 95000;
    const auto t = table_read();
    EXPECT_EQ(std::string(t[0].name), "ANNA     ");
    EXPECT_EQ(t[0].score, 80000);
    EXPECT_EQ(t[0].brdnum, 12);
    EXPECT_EQ(t[1].score, 70000);
    EXPECT_EQ(t[2].score, 10000);
    EXPECT_EQ(pw::hiscore, 95000) << "the header's high score is not read here";
    EXPECT_EQ(read_file("score.dat"), score_file(90000, {{"ANNA", 80000, 12}, {"BO", 70000, 3}}));
}

TEST_F(ScoreFile, AForeignFileIsKeptAsideAndReplacedByTheDefaults) {
    Bytes foreign = score_file(4444, {{"X", 99999, 9}});
    // One wrong byte in the signature is enough to make the file foreign, though its header and
    // rows are well formed.
    foreign[3] = 0x77;
    write_file("score.dat", foreign);
    // Has to run before the table is read: it takes 4444 from the foreign header, and the default
    // file written in its place then carries that value.
    pw::initscrsv();
    EXPECT_EQ(pw::hiscore, 4444) << "start-up still takes the high score";
    const auto t = table_read();
    EXPECT_EQ(t[0].score, 10000);
    EXPECT_EQ(read_file("score.dat"), score_file(4444));
    EXPECT_EQ(read_file("score.bad"), foreign);
}

TEST_F(ScoreFile, AFileShorterThanTheSignatureIsForeign) {
    // These three bytes agree with the start of the signature, so only the missing rest makes the
    // file foreign.
    write_file("score.dat", Bytes{0x01, 0x00, 0x01});
    pw::hiscore = 10;
    (void)table_read();
    EXPECT_EQ(read_file("score.dat"), score_file(10));
    EXPECT_EQ(read_file("score.bad"), (Bytes{0x01, 0x00, 0x01}));
}

TEST_F(ScoreFile, AShortSignedFileGivesDefaultsForTheRecordsItLacks) {
    Bytes f = score_file(5, {{"ONE", 30000, 1}, {"TWO", 20000, 2}, {"THREE", 15000, 3}});
    // That is 100 bytes. The 20 left of the third record include its name, score and level, yet
    // the row must come back as a default one: a partial record counts as lacking.
    f.resize(16 + 32 * 2 + 20);  // two whole records and part of a third
    write_file("score.dat", f);
    const auto t = table_read();
    EXPECT_EQ(std::string(t[0].name), "ONE      ");
    EXPECT_EQ(t[1].score, 20000);
    EXPECT_EQ(std::string(t[2].name), "         ");
    EXPECT_EQ(t[2].score, 10000);
    EXPECT_EQ(t[9].score, 10000);
    EXPECT_EQ(read_file("score.dat"), f) << "a signed file is not rewritten by the read";
}

TEST_F(ScoreFile, UntouchedRowsGoBackAsTheFileHadThem) {
    // Damaged bytes everywhere but the signature: only the name's end at offset 9 is mended.
    Bytes f = kPrefix;
    put32(f, 1);
    // 37 is odd, so the low byte runs through all 256 values before it repeats; 320 bytes fill the
    // ten records.
    for (int i = 0; i < 320; ++i) f.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    write_file("score.dat", f);
    // Matches the header written above, because the save takes the high score from `pw::hiscore`
    // and not from the file.
    pw::hiscore = 1;
    auto t = table_read();
    pw::filesave(t.data());
    Bytes expect = f;
    for (int i = 0; i < 10; ++i) expect[16 + 32 * static_cast<std::size_t>(i) + 9] = 0;
    EXPECT_EQ(read_file("score.dat"), expect);
}

TEST_F(ScoreFile, ADiskThatTakesNothingLeavesTheDefaultsInMemory) {
    // The fault is lifted by the destructor, so it cannot leak into a later test even when an
    // assertion returns early.
    const FullDisk full;
    pw::hiscore = 3;
    const auto t = table_read();
    EXPECT_FALSE(exists("score.dat"));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t[static_cast<std::size_t>(i)].score, 10000) << i;
}

TEST_F(ScoreFile, AForeignFileThatCannotBeReplacedIsNotReadAsATable) {
    const FullDisk full;
    std::filesystem::create_directory("score.bad");  // an earlier one is there: it moves on to score.bad.1
    // 336 bytes is the full size, 16 of header and ten records of 32, so only the signature tells
    // this file from a real table.
    Bytes foreign(336, 0x42);
    write_file("score.dat", foreign);
    const auto t = table_read();
    EXPECT_EQ(t[0].score, 10000);
    EXPECT_EQ(std::string(t[0].name), "         ");
    // Setting the file aside does not depend on the defaults being written: the foreign bytes are
    // kept although that write fails.
    EXPECT_EQ(read_file("score.bad"), foreign);
    EXPECT_TRUE(std::filesystem::is_directory("score.bad.1"));
}

TEST_F(ScoreFile, AnyBytesInTheFileStayInsideTheBuffers) {
    // Files of every length around the real one, signed and not, full of arbitrary bytes: the
    // reads, the table drawn from them and the write back must keep to their buffers (the
    // sanitizer build watches), and what goes back to the disk is always a whole file.
    pw::_setcon(0x13);
    // A fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    for (int round = 0; round < 120; ++round) {
        // 37 and 400 share no factor, so the 120 rounds give 120 different lengths between 0 and
        // 399, some below the full 336 bytes and some above.
        const std::size_t len = static_cast<std::size_t>(round * 37 % 400);
        Bytes f(len);
        for (auto& b : f) b = next();
        // Even rounds get the signature. The copy is cut to `len`, or it would write past the end
        // of a file shorter than twelve bytes; round 0 has length 0 and copies nothing.
        if (round % 2 == 0) std::copy(kPrefix.begin(), kPrefix.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(len, 12)), f.begin());
        write_file("score.dat", f);
        // A foreign round leaves its file under this name; without the removal later ones would
        // find it taken.
        std::filesystem::remove("score.bad");
        pw::initscrsv();
        auto t = table_read();
        pw::printscr(t.data());
        for (const auto& r : t) ASSERT_EQ(r.name[9], '\0');
        pw::filesave(t.data());
        ASSERT_EQ(read_file("score.dat").size(), 336u) << "round " << round;
    }
}

// ---- writing ---------------------------------------------------------------------------------

TEST_F(ScoreFile, FilesaveWritesTheWholeFile) {
    std::vector<pw::_scr> t(11, pw::default_scr());
    t[0] = make_scr("WINNER   ", 50000, 7);
    t[10] = make_scr("DROPPED  ", 1, 1);  // the spare place is never written
    pw::hiscore = 60000;
    pw::filesave(t.data());
    const Bytes f = read_file("score.dat");
    ASSERT_EQ(f.size(), 336u);
    EXPECT_EQ(f, score_file(60000, {{"WINNER", 50000, 7}}));
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(ScoreFile, AFailedWriteLeavesTheOldFileWhole) {
    const Bytes old = score_file(1234, {{"KEEP", 20000, 5}});
    write_file("score.dat", old);
    const FullDisk full;
    std::vector<pw::_scr> t(11, pw::default_scr());
    // Unlike the 1234 in the old file, so a header written in spite of the fault would show in the
    // comparison.
    pw::hiscore = 99;
    pw::filesave(t.data());
    pw::defaultscore();
    EXPECT_EQ(read_file("score.dat"), old);
}

TEST_F(ScoreFile, AReadOnlyFolderLeavesTheOldFileWhole) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows folder's rights are not its permission bits";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
#endif
    const Bytes old = score_file(1234, {{"KEEP", 20000, 5}});
    write_file("score.dat", old);
    // Without the write right no file can be created or renamed in the folder, but "score.dat"
    // itself stays writable. A save that wrote straight into it would therefore succeed and fail
    // the test.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::vector<pw::_scr> t(11, pw::default_scr());
    pw::filesave(t.data());
    // Given back before the checks, so that the folder can be cleared away however they turn out.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(read_file("score.dat"), old);
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(ScoreFile, DefaultscoreWritesTheCurrentHighScore) {
    // A negative value shows that the header field is written as a signed 32-bit number: F9 FF FF
    // FF.
    pw::hiscore = -7;
    pw::defaultscore();
    EXPECT_EQ(read_file("score.dat"), score_file(-7));
}

}  // namespace
