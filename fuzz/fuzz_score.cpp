// The score file: the high score read at start-up, the table read of the high-score screen (which
// puts a file that is not ours aside and writes the default table in its place), every record
// decoded, and the table drawn. Whatever the file holds, each of these takes exactly the bytes
// the file has, and nothing is drawn outside the screen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz_support.hpp"
#include "game/game.hpp"
#include "scores/scores.hpp"
#include "well/board.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pwfuzz::init();
    return 0;
}

namespace {

constexpr std::size_t kSignatureBytes = 12, kHiscoreAt = 12, kTableAt = 16, kRecords = 10;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::vector<std::uint8_t> read_back(const char* name) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(pwfuzz::path(name).c_str(), "rb");
    if (f == nullptr) return bytes;
    std::uint8_t buf[512];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

bool same_record(const pw::_scr& a, const pw::_scr& b) {
    return std::memcmp(a.name, b.name, sizeof a.name) == 0 && a.score == b.score && a.brdnum == b.brdnum &&
           std::memcmp(a.nouse, b.nouse, sizeof a.nouse) == 0;
}

// The whole file as the game writes its default table.
std::vector<std::uint8_t> default_file(pw::slong hiscore) {
    std::vector<std::uint8_t> bytes(pw::prefix, pw::prefix + kSignatureBytes);
    const auto u = static_cast<std::uint32_t>(hiscore);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    pw::uchar rec[pw::kScrBytes];
    pw::encode_scr(pw::default_scr(), rec);
    for (std::size_t i = 0; i < kRecords; ++i) bytes.insert(bytes.end(), rec, rec + pw::kScrBytes);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pwfuzz::fresh_machine();
    pw::reset_everything();
    std::error_code ec;
    std::filesystem::remove(pwfuzz::path(pw::kScoreBad), ec);
    pwfuzz::write_input(pw::kScoreFile, data, size);

    pw::_scr table[kRecords + 1];
    pwfuzz::in_scratch([&] {
        pwfuzz::run([&] {
            pw::initscrsv();
            pw::readtable(table);
            table[kRecords] = pw::default_scr();
            pw::printscr(table);
        });
    });

    // The high score takes the bytes at offset 12 that the file has, low byte first, over the 0 it
    // held before.
    std::uint32_t expect_hi = 0;
    for (std::size_t i = 0; i < 4 && kHiscoreAt + i < size; ++i) {
        expect_hi |= std::uint32_t{data[kHiscoreAt + i]} << (8 * i);
    }
    check(static_cast<std::uint32_t>(pw::hiscore) == expect_hi);

    const bool ours = size >= kSignatureBytes && std::memcmp(data, pw::prefix, kSignatureBytes) == 0;
    const std::size_t whole =
        ours && size > kTableAt ? std::min<std::size_t>((size - kTableAt) / pw::kScrBytes, kRecords) : 0;
    for (std::size_t i = 0; i < kRecords; ++i) {
        const pw::_scr want = i < whole ? pw::decode_scr(data + kTableAt + i * pw::kScrBytes) : pw::default_scr();
        check(same_record(table[i], want));
        check(table[i].name[sizeof table[i].name - 1] == '\0');
    }
    if (ours) {
        // Our own file is only read.
        check(read_back(pw::kScoreFile) == std::vector<std::uint8_t>(data, data + size));
    } else {
        // A file that is not ours is kept aside whole, and the default table takes its place.
        check(read_back(pw::kScoreBad) == std::vector<std::uint8_t>(data, data + size));
        check(read_back(pw::kScoreFile) == default_file(pw::hiscore));
    }

    // Every record decodes to a name that ends where its field does, and encodes back to its bytes.
    for (std::size_t at = 0; at + pw::kScrBytes <= size; at += pw::kScrBytes) {
        const pw::_scr r = pw::decode_scr(data + at);
        check(r.name[sizeof r.name - 1] == '\0');
        pw::uchar again[pw::kScrBytes];
        pw::encode_scr(r, again);
        for (std::size_t k = 0; k < pw::kScrBytes; ++k) check(k == sizeof r.name - 1 || again[k] == data[at + k]);
    }
    pwfuzz::expect_spare_untouched();
    return 0;
}
