/*
 * Merges one copy of the score table into another without entering the same record twice. Both
 * inputs must pass the size and signature check before fixed offsets are used on them. Records are
 * compared as raw bytes to find the new ones, and decoded only to rank them by score. The result
 * is built on the kept copy.
 */
#include "app/table_merge.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>

#include "scores/scores.hpp"

namespace app {
namespace {

constexpr std::size_t kHiscoreAt = sizeof pw::prefix;
constexpr std::size_t kTableAt = kHiscoreAt + 4;
constexpr std::size_t kRecords = 10;

// Puts the bytes together lowest first, so the result doesn't depend on the machine's byte order.
std::int32_t get32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

using Record = std::vector<std::uint8_t>;

// Checks no bounds: call it only on bytes that is_table accepted.
std::vector<Record> records(const Bytes& b) {
    std::vector<Record> out;
    for (std::size_t i = 0; i < kRecords; ++i) {
        const auto* at = b.data() + kTableAt + i * pw::kScrBytes;
        out.emplace_back(at, at + pw::kScrBytes);
    }
    return out;
}

std::int32_t score(const Record& r) { return pw::decode_scr(r.data()).score; }

}  // namespace

bool is_table(const Bytes& b) {
    return b.size() == pw::kScoreFileBytes && std::memcmp(b.data(), pw::prefix, sizeof pw::prefix) == 0;
}

Bytes merge_tables(const Bytes& mine, const Bytes& kept, const std::vector<Bytes>& known) {
    if (!is_table(mine) || !is_table(kept) || mine == kept) return mine;
    // An entry of mine is new when it is there more often than in any table this game can have read.
    std::map<Record, int> most;
    for (const Bytes& t : known) {
        if (!is_table(t)) continue;
        std::map<Record, int> n;
        for (const Record& r : records(t)) ++n[r];
        // The maximum, not the sum, since tables repeat each other's entries: seen twice in one
        // and once in another gives 2, so a third copy in mine is new.
        for (const auto& [r, k] : n) most[r] = std::max(most[r], k);
    }
    std::vector<Record> table = records(kept);
    bool added = false;
    for (const Record& r : records(mine)) {
        if (int& k = most[r]; k > 0) {
            --k;
            continue;
        }
        const std::int32_t s = score(r);
        // Relies on kept being sorted, highest first; a tie with the last entry doesn't get in.
        if (s <= score(table.back())) continue;
        std::size_t at = table.size();
        while (at > 0 && score(table[at - 1]) < s) --at;
        table.insert(table.begin() + static_cast<std::ptrdiff_t>(at), r);
        table.pop_back();
        added = true;
    }
    const std::int32_t mine_hi = get32(mine.data() + kHiscoreAt), kept_hi = get32(kept.data() + kHiscoreAt);
    if (!added && mine_hi <= kept_hi) return kept;
    Bytes out = kept;
    const auto hi = static_cast<std::uint32_t>(std::max(mine_hi, kept_hi));
    for (std::size_t i = 0; i < 4; ++i) out[kHiscoreAt + i] = static_cast<std::uint8_t>(hi >> (8 * i));
    for (std::size_t i = 0; i < kRecords; ++i) std::copy(table[i].begin(), table[i].end(), out.begin() + static_cast<std::ptrdiff_t>(kTableAt + i * pw::kScrBytes));
    return out;
}

}  // namespace app
