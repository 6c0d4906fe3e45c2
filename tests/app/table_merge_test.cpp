// Two tabs of the page, each with its copy of the table, keep into the one storage: each tab's
// own entries are ranked into what the other kept, as the game ranks a score into its table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/table_merge.hpp"
#include "scores/scores.hpp"

namespace {

using app::Bytes;
using Entries = std::vector<std::pair<std::string, int>>;

// A table file of these names and scores (ten of them), with this high score.
Bytes table(const Entries& entries, int hi = 1000) {
    Bytes b(pw::kScoreFileBytes, 0);
    std::memcpy(b.data(), pw::prefix, sizeof pw::prefix);
    for (int i = 0; i < 4; ++i) b[sizeof pw::prefix + i] = static_cast<std::uint8_t>(static_cast<unsigned>(hi) >> (8 * i));
    for (std::size_t i = 0; i < entries.size() && i < 10; ++i) {
        pw::_scr r = pw::default_scr();
        std::memset(r.name, ' ', 9);
        std::memcpy(r.name, entries[i].first.data(), entries[i].first.size());
        r.name[9] = 0;
        r.score = entries[i].second;
        pw::encode_scr(r, b.data() + sizeof pw::prefix + 4 + i * pw::kScrBytes);
    }
    return b;
}

Entries entries(const Bytes& b) {
    Entries out;
    for (std::size_t i = 0; i < 10; ++i) {
        const pw::_scr r = pw::decode_scr(b.data() + sizeof pw::prefix + 4 + i * pw::kScrBytes);
        std::string name(r.name, 9);
        name.erase(name.find_last_not_of(' ') + 1);
        out.emplace_back(name, r.score);
    }
    return out;
}

const Entries kOld = {{"A", 900}, {"B", 800}, {"C", 700}, {"D", 600}, {"E", 500},
                      {"F", 400}, {"G", 300}, {"H", 200}, {"I", 100}, {"J", 50}};

Entries with(Entries e, std::size_t at, std::pair<std::string, int> entry) {
    e.insert(e.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    e.pop_back();
    return e;
}

TEST(TableMerge, RanksThisTabsEntriesIntoWhatWasKept) {
    const Bytes old = table(kOld);
    const Entries mine_x = with(kOld, 2, {"MINE", 750});
    const Entries other_y = with(kOld, 0, {"OTHER", 950});
    struct Case {
        const char* what;
        Bytes mine, kept;
        std::vector<Bytes> known;
        Entries want;
    };
    const Case cases[] = {
        {"the other tab's entry and mine both stay", table(mine_x), table(other_y), {old},
         with(other_y, 3, {"MINE", 750})},
        {"an entry of an equal score goes below the one there", table(with(kOld, 3, {"MINE", 700})), table(other_y), {old},
         with(other_y, 4, {"MINE", 700})},
        {"a name this game entered twice counts twice", table(with(with(kOld, 1, {"Z", 850}), 1, {"Z", 850})), old, {old},
         with(with(kOld, 1, {"Z", 850}), 1, {"Z", 850})},
        {"a table heard of from another tab adds nothing again", table(other_y), table(with(other_y, 5, {"THIRD", 650})),
         {old, table(other_y)}, with(other_y, 5, {"THIRD", 650})},
        {"what the other tab added is not mine to add again", table(with(other_y, 3, {"MINE", 750})), table(other_y),
         {old, table(other_y)}, with(other_y, 3, {"MINE", 750})},
        {"the tenth falls out", table(with(kOld, 8, {"LOW", 150})), table(with(kOld, 0, {"TOP", 990})), {old},
         with(with(kOld, 0, {"TOP", 990}), 9, {"LOW", 150})},
    };
    for (const Case& c : cases) EXPECT_EQ(entries(app::merge_tables(c.mine, c.kept, c.known)), c.want) << c.what;
}

TEST(TableMerge, KeepsWhatIsThereWhenThisTabAddedNothing) {
    const Bytes old = table(kOld), other = table(with(kOld, 0, {"OTHER", 950}));
    // Nothing new of mine: the kept table stays as it is, byte for byte.
    EXPECT_EQ(app::merge_tables(old, other, {old}), other);
    // A score under the tenth is no entry.
    EXPECT_EQ(app::merge_tables(table(with(kOld, 9, {"LOW", 40})), other, {old}), other);
    // What is not a table is kept as this tab wrote it; the same table is itself.
    const Bytes text = {'a', 'b', 'c'};
    EXPECT_EQ(app::merge_tables(text, other, {old}), text);
    Bytes bad = old;
    bad[0] ^= 1;
    EXPECT_EQ(app::merge_tables(bad, other, {old}), bad);
    EXPECT_EQ(app::merge_tables(old, old, {}), old);
}

TEST(TableMerge, TheHigherHighScoreStays) {
    const Bytes old = table(kOld, 1000), mine = table(kOld, 5000), other = table(with(kOld, 0, {"OTHER", 950}), 2000);
    const Bytes out = app::merge_tables(mine, other, {old});
    EXPECT_EQ(entries(out), entries(other));
    EXPECT_EQ(out, table(entries(other), 5000));
    EXPECT_EQ(app::merge_tables(table(kOld, 1500), other, {old}), other);
}

}  // namespace
