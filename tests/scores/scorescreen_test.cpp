// The high-score screen on the virtual clock: ranking, the table as drawn, the name entry driven
// by key bytes, the cursor's blink and the waits at the end.
#include "gfx/palette.hpp"
#include "score_support.hpp"

namespace {

using namespace scoretest;

constexpr std::uint64_t kMs = 1000;
constexpr std::uint64_t kSecond = 1000000;

int row_y(int r) { return r * 18 + 15; }
std::string shown_name(int r) { return read_text(92, row_y(r), 9, 103); }
std::string shown_score(int r) { return read_text(182, row_y(r), 9, 103); }
std::string shown_level(int r) { return read_text(264, row_y(r), 2, 103); }

pw::_scr make_scr(const char* name, pw::slong score, pw::sint level) {
    pw::_scr r = pw::default_scr();
    std::memcpy(r.name, name, 10);
    r.score = score;
    r.brdnum = level;
    return r;
}

using HighScores = ScreenTest;

// ---- ranking, through the whole of scoresave ---------------------------------------------------

struct RankCase {
    const char* name;
    std::vector<Row> table;  // the file's rows (defaults after them)
    pw::slong score;
    int rank;                // -1: does not enter
};
void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

class Ranking : public ScreenTest, public ::testing::WithParamInterface<RankCase> {};

std::vector<Row> tens() {
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(Row{"OLD" + std::to_string(i), 1000 - 100 * i, static_cast<std::int16_t>(i + 1)});
    return rows;
}

TEST_P(Ranking, PlacesTheNewScore) {
    const RankCase& c = GetParam();
    const Bytes before = score_file(777, c.table);
    write_file("score.dat", before);
    pw::score = c.score;
    pw::level = 4;
    pw::hiscore = 888;
    key_at(now() + 200 * kMs, kScanA);
    key_at(now() + 400 * kMs, kScanEnter);
    pw::scoresave();

    const Bytes after = read_file("score.dat");
    ASSERT_EQ(after.size(), 336u);
    if (c.rank < 0) {
        EXPECT_EQ(after, before) << "the table is not written";
        return;
    }
    std::vector<Row> expect = c.table;
    while (expect.size() < 10) expect.push_back(Row{"", 10000, 0});
    expect.insert(expect.begin() + c.rank, Row{"A", c.score, 5});
    expect.resize(10);  // the old tenth is dropped
    EXPECT_EQ(after, score_file(888, expect));
    EXPECT_EQ(shown_name(c.rank), "A        ");
    EXPECT_EQ(shown_level(c.rank), "05") << "the level counted from 1";
}

INSTANTIATE_TEST_SUITE_P(
    Scores, Ranking,
    ::testing::Values(
        RankCase{"equal_to_the_tenth_stays_out", {}, 10000, -1},
        RankCase{"one_above_the_defaults_is_first", {}, 10001, 0},
        RankCase{"equal_to_the_third_goes_fourth", tens(), 800, 3},
        RankCase{"just_above_the_tenth_is_tenth", tens(), 101, 9},
        RankCase{"above_all", tens(), 5000, 0},
        RankCase{"below_all", tens(), 99, -1}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(HighScores, NoFileAtTheFirstScreenMakesTheDefaultsBeforeRanking) {
    pw::score = 500;
    pw::hiscore = 31337;
    pw::scoresave();
    EXPECT_EQ(read_file("score.dat"), score_file(31337));
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(shown_score(r), "000010000") << r;
        EXPECT_EQ(shown_level(r), "00") << r;
    }
}

// ---- the waits at the end ---------------------------------------------------------------------

// How long scoresave takes from its start: two seconds for a table shown unchanged, cut to one by
// a key already waiting; a name typed is followed by one second more.
enum class EndInput { none, key_held, name_entered };
struct WaitCase {
    const char* name;
    pw::slong score;
    EndInput input;
    std::uint64_t at_least, slack;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class Waits : public ScreenTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(Waits, TakeTheirTimeFromTheStartOfTheScreen) {
    const WaitCase& c = GetParam();
    pw::score = c.score;
    const std::uint64_t t0 = now();
    if (c.input == EndInput::key_held) host_.at(t0 + 500 * kMs, [](pc::Machine& m) { m.push_key_byte(kScanA); });
    if (c.input == EndInput::name_entered) key_at(t0 + 300 * kMs, kScanEnter);
    pw::scoresave();
    const std::uint64_t took = now() - t0;
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.at_least + c.slack);
}

INSTANTIATE_TEST_SUITE_P(
    HighScores, Waits,
    ::testing::Values(WaitCase{"a_table_shown_unchanged_waits_two_seconds", 0, EndInput::none, 2 * kSecond, 10 * kMs},
                      WaitCase{"a_key_waiting_cuts_the_second_second", 0, EndInput::key_held, 1 * kSecond, 10 * kMs},
                      WaitCase{"after_a_name_one_second_more", 20000, EndInput::name_entered, 1300 * kMs, 200 * kMs}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ---- the table as drawn ---------------------------------------------------------------------------

TEST_F(HighScores, PrintscrFormatsAndClampsEveryRow) {
    pw::_scr t[11];
    for (auto& r : t) r = pw::default_scr();
    t[0] = make_scr("ABC      ", 42, 7);
    t[1] = make_scr("XYZ      ", 1234567890, 150);  // more than nine digits, a level past 99
    t[2] = make_scr("NEG      ", -5, -3);
    t[3] = make_scr("a\x7F\x01 Z_`~\xE1", 999999999, 99);  // bytes the font has no glyph for
    t[4].name[2] = '\0';                                    // a NUL inside the name
    pw::printscr(t);
    EXPECT_EQ(shown_name(0), "ABC      ");
    EXPECT_EQ(shown_score(0), "000000042");
    EXPECT_EQ(shown_level(0), "07");
    EXPECT_EQ(shown_score(1), "999999999");
    EXPECT_EQ(shown_level(1), "99");
    EXPECT_EQ(shown_score(2), "000000000");
    EXPECT_EQ(shown_level(2), "00");
    EXPECT_EQ(shown_name(3), "    Z_   ");
    EXPECT_EQ(shown_score(3), "999999999");
    EXPECT_EQ(shown_name(4), "         ");
    EXPECT_EQ(shown_score(9), "000010000");
    // Only the glyphs' pixels are drawn: the picture shows between them.
    EXPECT_EQ(px(92 + 1, row_y(0)), kBackground);
    EXPECT_EQ(px(92, row_y(0) + 1), kBackground);
}

// ---- the name entry ----------------------------------------------------------------------------------

class NameEntry : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (auto& r : t_) r = pw::default_scr();
    }
    // Keys struck 150 ms apart from now on; Enter after them if asked.
    void type(const std::vector<std::uint8_t>& scans, bool enter = true) {
        std::uint64_t at = now() + 150 * kMs;
        for (std::uint8_t s : scans) {
            key_at(at, s);
            at += 150 * kMs;
        }
        if (enter) key_at(at, kScanEnter);
    }
    std::string name(int ord) const { return std::string(t_[ord].name, 9); }
    pw::_scr t_[11];
};

TEST_F(NameEntry, LettersAreStoredInUpperCase) {
    type({kScanA, kScanB, kScanC});
    pw::writename(t_, 2);
    EXPECT_EQ(name(2), "ABC      ");
    EXPECT_EQ(t_[2].name[9], '\0');
    EXPECT_EQ(shown_name(2), "ABC      ");
}

// Taps shorter than a frame: each press comes in the same batch as its release, as from a
// stalled host, remote input or a key-sending tool, the taps themselves queued together or a
// few milliseconds apart. Every letter is read.
TEST_F(NameEntry, QuickTapsAreAllRead) {
    struct Case {
        const char* name;
        std::uint64_t gap_us;  // from one tap's batch to the next; 0: all in one batch
    };
    const Case cases[] = {{"queued together", 0}, {"1 ms apart", 1 * kMs}, {"5 ms apart", 5 * kMs}, {"20 ms apart", 20 * kMs}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.clear();
        for (auto& r : t_) r = pw::default_scr();
        std::uint64_t at = now() + 150 * kMs;
        for (std::uint8_t scan : {kScanA, kScanB, kScanC}) {
            host_.at(at, [scan](pc::Machine& m) {
                m.push_key_byte(scan);
                m.push_key_byte(static_cast<std::uint8_t>(scan | 0x80));
            });
            at += c.gap_us;
        }
        key_at(at + 150 * kMs, kScanEnter);
        pw::writename(t_, 2);
        EXPECT_EQ(name(2), "ABC      ");
    }
}

TEST_F(NameEntry, BackspaceTakesTheLastCharacterAndNothingOnAnEmptyName) {
    type({kScanBackspace, kScanA, kScanSpace, kScanB, kScanBackspace, kScanC});
    pw::writename(t_, 0);
    EXPECT_EQ(name(0), "A C      ");
    EXPECT_EQ(shown_name(0), "A C      ") << "an erased character leaves no trace";
}

TEST_F(NameEntry, EnterWithNothingTypedStoresABlankName) {
    std::memcpy(t_[5].name, "PREVIOUS\0", 10);
    type({});
    pw::writename(t_, 5);
    EXPECT_EQ(name(5), "         ");
}

TEST_F(NameEntry, NineCharactersEndTheEntryWithinThreeTicks) {
    std::int32_t ninth_tick = -1;
    std::uint64_t at = now() + 150 * kMs;
    const std::uint8_t scans[9] = {kScanA, kScanB, kScanC, kScanA, kScanB, kScanC, kScanA, kScanB, kScanC};
    for (int i = 0; i < 9; ++i, at += 150 * kMs) key_at(at, scans[i]);
    host_.at(at - 150 * kMs, [&ninth_tick](pc::Machine& m) { ninth_tick = m.ticks(); });
    key_at(at + 5 * kSecond, kScanEnter);  // a backstop the entry must not need
    pw::writename(t_, 1);
    EXPECT_EQ(name(1), "ABCABCABC");
    ASSERT_GE(ninth_tick, 0);
    EXPECT_LE(ticks() - ninth_tick, 3);
}

TEST_F(NameEntry, AfterTheNinthOnlyBackspaceWorksUntilTheNextBlink) {
    // The blink steps at the first pass of a tick: a ninth key 1 ms into a tick leaves the rest
    // of that tick as the window in which the entry is still open.
    const std::uint64_t base = now();
    for (int i = 1; i <= 8; ++i) key_at(base + 150 * kMs * static_cast<std::uint64_t>(i), kScanA);
    const std::uint64_t t9 = pc::tick_start_us(pc::ticks_at_us(base + 1300 * kMs) + 1) + 1 * kMs;
    key_at(t9, kScanA);
    key_at(t9 + 5 * kMs, kScanB);           // refused: nine are typed
    key_at(t9 + 10 * kMs, kScanBackspace);  // takes the ninth and keeps the entry open
    key_at(t9 + 15 * kMs, kScanC);
    key_at(t9 + 5 * kSecond, kScanEnter);   // a backstop the entry must not need
    pw::writename(t_, 1);
    EXPECT_EQ(name(1), "AAAAAAAAC");
    EXPECT_LT(now(), t9 + 4 * 54925) << "the entry ended by itself";
}

struct IgnoredKey {
    const char* name;
    std::uint8_t scan;
    bool grey;
};
void PrintTo(const IgnoredKey& k, std::ostream* os) { *os << k.name; }

class OtherKeys : public NameEntry, public ::testing::WithParamInterface<IgnoredKey> {};

TEST_P(OtherKeys, ChangeNothingButRedrawTheName) {
    const IgnoredKey& k = GetParam();
    const int y = row_y(3);
    const int sx = 92 + 8 * 4 + 3, sy = y + 4;  // a pixel inside cell 4 of the field
    const std::uint64_t t0 = now();
    bool scribble_before = false, scribble_after = true;
    key_at(t0 + 150 * kMs, kScanA);
    host_.at(t0 + 300 * kMs, [&](pc::Machine&) { pc::vram()[sy * 320 + sx] = 77; });
    host_.at(t0 + 400 * kMs, [&](pc::Machine&) { scribble_before = px(sx, sy) == 77; });
    key_at(t0 + 500 * kMs, k.scan, k.grey);
    host_.at(t0 + 600 * kMs, [&](pc::Machine&) { scribble_after = px(sx, sy) == 77; });
    key_at(t0 + 700 * kMs, kScanEnter);
    pw::writename(t_, 3);
    EXPECT_EQ(name(3), "A        ");
    EXPECT_TRUE(scribble_before) << "nothing redraws without a key";
    EXPECT_FALSE(scribble_after) << "the key redrew the field from its saved background";
}

INSTANTIATE_TEST_SUITE_P(Keys, OtherKeys,
                         ::testing::Values(IgnoredKey{"tab", kScanTab, false}, IgnoredKey{"grey_left", kScanLeft, true},
                                           IgnoredKey{"keypad_left", kScanLeft, false}, IgnoredKey{"f1", kScanF1, false},
                                           IgnoredKey{"escape", kScanEsc, false}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(NameEntry, KeysPressedBeforeTheEntryAreNotTyped) {
    // Keys of the play were let go long ago: the ring is empty when the entry starts.
    pwtest::press(kScanB);
    pwtest::release(kScanB);
    pwtest::deliver();
    type({kScanC});
    pw::writename(t_, 0);
    EXPECT_EQ(name(0), "C        ");
}

// ---- the cursor ----------------------------------------------------------------------------------

// Polls the cursor for `n` ticks and notes each change of the colour under cell `cell`.
std::vector<std::pair<std::int32_t, std::uint8_t>> blink_trace(pw::uchar npt, pw::sint ord, int cell, std::int32_t until) {
    const int x = 92 + 8 * cell, y = ord * 18 + 23;
    std::vector<std::pair<std::int32_t, std::uint8_t>> changes;
    std::uint8_t last = px(x, y);
    while (pc::machine().ticks() < until) {
        (void)pw::cursor(npt, ord);
        const std::uint8_t now = px(x, y);
        if (now != last) changes.emplace_back(pc::machine().ticks(), now);
        for (int i = 1; i < 8; ++i) EXPECT_EQ(px(x + i, y), now) << "the underline is the whole cell wide";
        last = now;
    }
    return changes;
}

TEST_F(HighScores, TheCursorBlinksEveryThreeTicks) {
    pwtest::advance_ticks(10 - ticks());
    const auto trace = blink_trace(0, 1, 0, 20);
    const std::vector<std::pair<std::int32_t, std::uint8_t>> expect = {{10, 255}, {13, 176}, {16, 255}, {19, 176}};
    EXPECT_EQ(trace, expect);
}

TEST_F(HighScores, OnTheTopRowTheHiddenColourIs64) {
    pwtest::advance_ticks(10 - ticks());
    const auto trace = blink_trace(0, 0, 0, 17);
    const std::vector<std::pair<std::int32_t, std::uint8_t>> expect = {{10, 255}, {13, 64}, {16, 255}};
    EXPECT_EQ(trace, expect);
}

TEST_F(HighScores, TheCursorFollowsTheTypingPosition) {
    pwtest::advance_ticks(5 - ticks());
    ASSERT_EQ(pw::cursor(0, 2), 0);  // shown under cell 0
    const int y = 2 * 18 + 23;
    ASSERT_EQ(px(92, y), 255);
    pwtest::advance_ticks(3);
    ASSERT_EQ(pw::cursor(1, 2), 0);  // the next step: cell 0 hidden, cell 1 in the new phase
    EXPECT_EQ(px(92, y), 176);
    EXPECT_EQ(px(100, y), 176);
    pwtest::advance_ticks(3);
    ASSERT_EQ(pw::cursor(1, 2), 0);
    EXPECT_EQ(px(100, y), 255);
    pwtest::advance_ticks(3);
    EXPECT_EQ(pw::cursor(9, 2), 1) << "nine typed: the entry ends";
    for (int c = 0; c < 9; ++c) EXPECT_NE(px(92 + 8 * c, y), 255) << "no underline is left, cell " << c;
    EXPECT_EQ(pw::cursor(9, 2), 0) << "between steps the answer is 0";
}

// ---- the whole screen ------------------------------------------------------------------------------

// A PCX picture of the whole screen, every pixel from `pixel(x, y)`, in runs along each row.
Bytes pcx_picture(const std::function<std::uint8_t(int, int)>& pixel) {
    Bytes f(128, 0);
    const Bytes id = {0x0A, 0x05, 0x01, 0x08};
    std::copy(id.begin(), id.end(), f.begin());
    f[8] = 319 & 0xFF;
    f[9] = 319 >> 8;
    f[10] = 199;
    f[65] = 1;
    f[66] = 320 & 0xFF;
    f[67] = 320 >> 8;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320;) {
            const std::uint8_t v = pixel(x, y);
            int n = 1;
            while (x + n < 320 && n < 63 && pixel(x + n, y) == v) ++n;
            f.push_back(static_cast<std::uint8_t>(0xC0 | n));
            f.push_back(v);
            x += n;
        }
    }
    f.push_back(0x0C);
    f.insert(f.end(), 768, 0);
    return f;
}

class WholeScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        write_file("sco_back.vor", pcx_picture([](int, int) { return std::uint8_t{40}; }));
        // The frame: a border of colour 41 around a clear middle that shows the back picture.
        write_file("score.vor", pcx_picture([](int x, int y) { return std::uint8_t(x < 4 || y < 4 ? 41 : 0); }));
        for (int i = 0; i < 256; ++i) pw::stdpal[i] = pw::_palette{static_cast<pw::schar>(i % 64), 0, 0};
    }
};

TEST_F(WholeScreen, SaveShowsBothPicturesAndTheTable) {
    pw::sys = 1;
    pw::score = 0;
    bool sys_during_fades = true;
    host_.at(now() + 100 * kMs, [&](pc::Machine&) { sys_during_fades = pw::sys != 0; });
    pw::save();
    EXPECT_FALSE(sys_during_fades);
    EXPECT_EQ(pw::sys, 1);
    EXPECT_EQ(px(2, 100), 41);
    EXPECT_EQ(px(50, 100), 40);
    EXPECT_EQ(shown_score(0), "000010000");
    pw::_palette p{};
    pw::_getpalette(33, &p);
    EXPECT_EQ(p.R, 33) << "the screen ends in the standard colours";
}

TEST_F(WholeScreen, EscapeHeldAtTheStartEndsTheProgramInTheFirstFade) {
    pwtest::press(kScanEsc);
    pwtest::deliver();
    int status = -1;
    try {
        pw::save();
    } catch (const pc::ExitProgram& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(exists("score.dat")) << "nothing is saved on the way out";
    EXPECT_FALSE(pw::keyboard_installed());
}

}  // namespace
