// Two games sharing one "score.dat": what the other game saved while this one's name was typed
// is kept, this game's entry is ranked into it by the table's own rules, and the table shown at
// the end is the one on the disk. A game that cannot have the table's lock writes nothing.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "os/files.hpp"
#include "score_support.hpp"

namespace scoretest {
inline bool operator==(const Row& a, const Row& b) { return a.name == b.name && a.score == b.score && a.level == b.level; }
inline void PrintTo(const Row& r, std::ostream* os) { *os << r.name << "/" << r.score << "/" << r.level; }
}  // namespace scoretest

namespace {

using namespace scoretest;

constexpr std::uint64_t kMs = 1000;

pw::_scr make_scr(const std::string& name, pw::slong score, pw::sint level) {
    pw::_scr r = pw::default_scr();
    for (std::size_t i = 0; i < 9; ++i) r.name[i] = i < name.size() ? name[i] : ' ';
    r.score = score;
    r.brdnum = level;
    return r;
}

// This game's part: the table read, its entry ranked in as the high-score screen does.
std::vector<pw::_scr> read_and_rank(const pw::_scr& entry) {
    std::vector<pw::_scr> t(11);
    pw::readtable(t.data());
    t[10] = pw::default_scr();
    int i = 9;
    for (; i >= 0 && t[static_cast<std::size_t>(i)].score < entry.score; --i) {
        t[static_cast<std::size_t>(i) + 1] = t[static_cast<std::size_t>(i)];
        t[static_cast<std::size_t>(i)] = entry;
    }
    return t;
}

std::vector<Row> rows_of(const Bytes& f) {
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i) {
        std::string n = name_at(f, i);
        n.erase(n.find_last_not_of(' ') + 1);
        rows.push_back(Row{n, score_at(f, i), level_at(f, i)});
    }
    return rows;
}


std::vector<Row> padded(std::vector<Row> rows) {
    while (rows.size() < 10) rows.push_back(Row{"", 10000, 0});
    rows.resize(10);
    return rows;
}

class SharedTable : public ScreenTest {};

TEST_F(SharedTable, WhatAnotherGameSavedMeanwhileIsKept) {
    const struct {
        const char* what;
        std::vector<Row> at_start;   // the table both games read
        std::vector<Row> other;      // what the other game saved while this one typed
        std::int32_t other_hiscore;
        Row mine;
        std::vector<Row> want;
        bool shown_changes;          // the table shown is not the one this game drew
    } cases[] = {
        {"nobody else saved: the table as this game ranked it", {{"ANN", 30000, 4}}, {}, 0, {"ME", 20000, 2},
         {{"ANN", 30000, 4}, {"ME", 20000, 2}}, false},
        {"the other game's entry above mine", {{"ANN", 30000, 4}}, {{"BOB", 50000, 6}, {"ANN", 30000, 4}}, 50000, {"ME", 20000, 2},
         {{"BOB", 50000, 6}, {"ANN", 30000, 4}, {"ME", 20000, 2}}, true},
        {"the other game's entry below mine", {}, {{"BOB", 15000, 1}}, 0, {"ME", 20000, 2},
         {{"ME", 20000, 2}, {"BOB", 15000, 1}}, true},
        {"an equal score saved first stays above", {}, {{"BOB", 20000, 3}}, 0, {"ME", 20000, 2},
         {{"BOB", 20000, 3}, {"ME", 20000, 2}}, true},
        {"the same entry twice is two entries", {}, {{"ME", 20000, 2}}, 0, {"ME", 20000, 2},
         {{"ME", 20000, 2}, {"ME", 20000, 2}}, true},
        {"ten better scores saved meanwhile leave no room", {},
         [] { std::vector<Row> r; for (int i = 0; i < 10; ++i) r.push_back({"TOP" + std::to_string(i), 90000 - i, 9}); return r; }(), 0,
         {"ME", 20000, 2},
         [] { std::vector<Row> r; for (int i = 0; i < 10; ++i) r.push_back({"TOP" + std::to_string(i), 90000 - i, 9}); return r; }(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pw::reset_scores();
        write_file("score.dat", score_file(40000, c.at_start));
        pw::hiscore = 40000;
        auto t = read_and_rank(make_scr(c.mine.name, c.mine.score, c.mine.level));
        if (!c.other.empty()) write_file("score.dat", score_file(std::max(40000, c.other_hiscore), c.other));
        EXPECT_EQ(pw::filesave(t.data()), c.shown_changes);
        const Bytes after = read_file("score.dat");
        ASSERT_EQ(after.size(), 336u);
        EXPECT_EQ(rows_of(after), padded(c.want));
        const std::int32_t header = static_cast<std::int32_t>(after[12] | (after[13] << 8) | (after[14] << 16) | (after[15] << 24));
        EXPECT_EQ(header, std::max(40000, c.other_hiscore)) << "the higher of both high scores";
        EXPECT_EQ(pw::hiscore, header);
        // What this game now holds is what the disk holds.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(t[static_cast<std::size_t>(i)].score, score_at(after, i)) << i;
    }
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(SharedTable, AGameThatCannotHaveTheLockLeavesTheTableAsItIs) {
    const Bytes before = score_file(40000, {{"ANN", 30000, 4}});
    write_file("score.dat", before);
    auto t = read_and_rank(make_scr("ME", 35000, 3));
    pw::set_table_lock_wait(std::chrono::milliseconds(30));
    const int held = ::open("score.dat.lock", O_RDWR);
    ASSERT_GE(held, 0) << "the lock file is beside the table";
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::size_t before_said = machine_errors().size();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pw::filesave(t.data()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said on the machine's error stream, not the process's";
    const std::string said = machine_errors().substr(before_said);
    ::close(held);
    pw::set_table_lock_wait(std::chrono::seconds(10));
    EXPECT_EQ(read_file("score.dat"), before);
    EXPECT_EQ(said.rfind("pipewell: another game has held the high-score table for", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

// The whole high-score screen: another game saves while this one's name is typed; the rows
// shown after Enter are the merged table, drawn over the picture as it was.
TEST_F(SharedTable, TheTableShownAfterTheNameIsTheOneOnTheDisk) {
    write_file("score.dat", score_file(40000, {{"ANN", 30000, 4}}));
    pw::hiscore = 40000;
    pw::score = 20000;
    pw::level = 1;
    const std::uint64_t t0 = now();
    host_.at(t0 + 100 * kMs, [](pc::Machine&) {
        write_file("score.dat", score_file(50000, {{"BOB", 50000, 6}, {"ANN", 30000, 4}}));
    });
    key_at(t0 + 200 * kMs, kScanA);
    key_at(t0 + 400 * kMs, kScanEnter);
    pw::scoresave();
    EXPECT_EQ(rows_of(read_file("score.dat")), padded({{"BOB", 50000, 6}, {"ANN", 30000, 4}, {"A", 20000, 2}}));
    const auto name = [](int r) { return read_text(92, r * 18 + 15, 9, 103); };
    EXPECT_EQ(name(0), "BOB      ");
    EXPECT_EQ(name(1), "ANN      ");
    EXPECT_EQ(name(2), "A        ");
    EXPECT_EQ(read_text(182, 3 * 18 + 15, 9, 103), "000010000");
    // Under the row the name was typed on, the picture as it was: the cursor's line is gone.
    for (int x = 92; x < 100; ++x) EXPECT_EQ(px(x, 1 * 18 + 23), kBackground) << x;
}

}  // namespace
