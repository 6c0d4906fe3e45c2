// "score.dat": the signature, the all-time high score and ten records of 32 bytes, all
// little-endian, read and written field by field. Whatever the file holds, no byte of it is
// trusted to size anything: every read is into a buffer of fixed length.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <cstring>
#include <string>

#include "pc/pc.hpp"
#include "scores/scores.hpp"
#include "well/board.hpp"

namespace pw {

const uchar prefix[12] = {0x01, 0x00, 0x01, 0x09, 0x02, 0x00, 0x03, 0x00, 0x06, 0x00, 0x00, 0x01};

namespace {

constexpr slong kDefaultHiscore = 10000;
constexpr std::size_t kPrefixBytes = sizeof prefix;
constexpr std::size_t kHiscoreAt = 12;
constexpr std::size_t kTableAt = 16;
constexpr std::size_t kRecords = 10;
constexpr std::size_t kNameAt = 0, kScoreAt = 10, kLevelAt = 14, kNouseAt = 16;

void put32(uchar* p, slong v) {
    const auto u = static_cast<ulong>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uchar>((u >> (8 * i)) & 0xFF);
}

slong get32(const uchar* p) {
    ulong u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<ulong>(p[i]) << (8 * i);
    return static_cast<slong>(u);
}

void put16(uchar* p, sint v) {
    const auto u = static_cast<uint>(v);
    p[0] = static_cast<uchar>(u & 0xFF);
    p[1] = static_cast<uchar>(u >> 8);
}

sint get16(const uchar* p) { return static_cast<sint>(static_cast<uint>(p[0] | (p[1] << 8))); }

// A whole file as the program writes it: the signature, the high score, ten records.
void file_image(const _scr* records, uchar (&out)[kScoreFileBytes]) {
    std::memcpy(out, prefix, kPrefixBytes);
    put32(out + kHiscoreAt, hiscore);
    for (std::size_t i = 0; i < kRecords; ++i) encode_scr(records[i], out + kTableAt + i * kScrBytes);
}

bool signature_ok(pc::File& f) {
    uchar sig[kPrefixBytes];
    return f.seek(0) && f.read(sig, sizeof sig) == sizeof sig && std::memcmp(sig, prefix, sizeof sig) == 0;
}

// How many tables that were not ours are kept: score.bad, then score.bad.1 to score.bad.9.
constexpr int kKeptAside = 9;

// The game says nothing about its table; the player still learns, once a run and on the
// machine's error stream only (never its screen), that scores are not being kept and why.
bool g_said = false;

// A game that could not look at the table under the lock, or was told to leave it alone, writes
// nothing this run rather than over what may be there.
bool g_unsaved = false;

void say_once(const std::string& what) {
    if (g_said) return;
    g_said = true;
    // The machine's error stream: the host shows it where a player looks for errors.
    pc::error_printf("pipewell: %s\n", pc::utf8_to_cp437(what).c_str());
}

void say_unreadable(const std::string& why) {
    say_once("cannot read the high-score table (" + why + "); it is left as it is and no score is saved");
}

// Only over no table at all, or over one of ours, may a new one be put: a table that cannot be
// read, or a file that is not ours and could not be moved aside, is somebody's and stays.
bool may_replace() {
    pc::File f = pc::File::open_read(kScoreFile);
    if (f.ok()) {
        if (signature_ok(f)) return true;
        say_once("the high-score table " + std::string(kScoreFile) + " is not one of ours; it is left as it is and no score is saved");
        return false;
    }
    if (f.failure() == pc::OpenFailure::missing) return true;
    if (f.failure() == pc::OpenFailure::unreadable) {
        say_unreadable(f.why());
    } else {
        say_once("cannot save the high-score table (" + f.why() + ")");
    }
    return false;
}

// Writes beside the table and renames over it, so the old file stays whole until the new one is
// complete on the disk. A table that cannot be written leaves the old one as it was.
bool write_replacing(const uchar* bytes, std::size_t n) {
    if (!may_replace()) return false;
    std::string why;
    if (pc::replace_file(kScoreFile, bytes, n, &why)) return true;
    say_once("cannot save the high-score table (" + why + ")");
    return false;
}

// A file that is not ours is moved aside, not lost, before the default table takes its place.
// A rename needs no room on the disk and never leaves half a copy.
bool keep_foreign_file() {
    // A link is the player's way to keep the table elsewhere; what it points at, when that is not
    // a table, belongs to somebody else and is not moved out of its own folder.
    if (pc::names_a_link(kScoreFile)) {
        say_once("the high-score table " + std::string(kScoreFile) +
                 " is a link to something that is not a table; it is left as it is and no score is saved");
        return false;
    }
    std::string why;
    if (pc::move_aside(kScoreFile, kScoreBad, kKeptAside, &why)) return true;
    say_once("the high-score table is not one of ours and cannot be moved aside (" + why +
             "); it is left as it is and no score is saved");
    return false;
}

// Two games may share one table. Each takes this lock around what it reads and writes, so a
// second game's table is read again, and its entry merged in, after the first one's is on the disk.
std::chrono::milliseconds g_lock_wait{10000};

std::unique_ptr<pc::FileLock> lock_table() {
    auto lock = pc::lock_file(kScoreFile, g_lock_wait);
    if (lock->busy()) {
        say_once("another game has held the high-score table for " + std::to_string(g_lock_wait.count() / 1000) +
                 " s; this game's table is not saved");
    } else if (!lock->held()) {
        say_once("cannot save the high-score table (" + lock->why() + ")");
    }
    return lock;
}

// The records the table held when the high-score screen read it: what this game ranked its
// entry against. What the game saves beyond them is its own; the rest of the table on the disk
// may since have changed under another game.
struct ReadTable {
    bool taken = false;
    _scr records[kRecords];
} g_read;

bool same(const _scr& a, const _scr& b) {
    uchar x[kScrBytes], y[kScrBytes];
    encode_scr(a, x);
    encode_scr(b, y);
    return std::memcmp(x, y, sizeof x) == 0;
}

// The table on the disk now, when it is one of ours; with its header's high score.
bool current_table(_scr (&out)[kRecords], slong& header) {
    pc::File f = pc::File::open_read(kScoreFile);
    if (!f.ok() || !signature_ok(f)) return false;
    uchar b[kScoreFileBytes - kPrefixBytes];
    const std::size_t got = f.seek(static_cast<std::int32_t>(kHiscoreAt)) ? f.read(b, sizeof b) : 0;
    f.close();
    if (got != sizeof b) return false;
    header = get32(b);
    for (std::size_t i = 0; i < kRecords; ++i) out[i] = decode_scr(b + 4 + i * kScrBytes);
    return true;
}

// The high-score screen's own ranking: an entry goes below every entry of an equal or higher
// score, the tenth falls out; a score not above the tenth does not enter.
void rank_into(_scr (&table)[kRecords + 1], const _scr& entry) {
    if (entry.score <= table[kRecords - 1].score) return;
    for (std::size_t i = kRecords; i-- > 0;) {
        if (table[i].score >= entry.score) break;
        table[i + 1] = table[i];
        table[i] = entry;
    }
}

}  // namespace

void set_table_lock_wait(std::chrono::milliseconds wait) { g_lock_wait = wait; }

void reset_scorefile() {
    g_said = false;
    g_read.taken = false;
    g_unsaved = false;
}

void encode_scr(const _scr& r, uchar out[kScrBytes]) {
    std::memcpy(out + kNameAt, r.name, sizeof r.name);
    put32(out + kScoreAt, r.score);
    put16(out + kLevelAt, r.brdnum);
    std::memcpy(out + kNouseAt, r.nouse, sizeof r.nouse);
}

_scr decode_scr(const uchar in[kScrBytes]) {
    _scr r{};
    std::memcpy(r.name, in + kNameAt, sizeof r.name);
    // The name is drawn and copied as a string: it ends at offset 9, whatever the file says.
    r.name[sizeof r.name - 1] = '\0';
    r.score = get32(in + kScoreAt);
    r.brdnum = get16(in + kLevelAt);
    std::memcpy(r.nouse, in + kNouseAt, sizeof r.nouse);
    return r;
}

_scr default_scr() {
    _scr r{};
    std::memset(r.name, ' ', sizeof r.name - 1);
    r.name[sizeof r.name - 1] = '\0';
    r.score = kDefaultHiscore;
    r.brdnum = 0;
    std::memset(r.nouse, ' ', sizeof r.nouse - 1);
    r.nouse[sizeof r.nouse - 1] = '\0';
    return r;
}

void initscrsv() {
    pc::File f = pc::File::open_read(kScoreFile);
    if (!f.ok()) {
        if (f.failure() == pc::OpenFailure::unreadable) say_unreadable(f.why());
        hiscore = kDefaultHiscore;
        return;
    }
    // The signature is not looked at here. A file too short for the whole field replaces only
    // the bytes it holds, low byte first, as a read into the variable itself would.
    uchar b[4];
    const std::size_t got = f.seek(static_cast<std::int32_t>(kHiscoreAt)) ? f.read(b, sizeof b) : 0;
    f.close();
    auto u = static_cast<ulong>(hiscore);
    for (std::size_t i = 0; i < got; ++i) {
        u = (u & ~(ulong{0xFF} << (8 * i))) | (static_cast<ulong>(b[i]) << (8 * i));
    }
    hiscore = static_cast<slong>(u);
}

namespace {

void write_defaults() {
    _scr records[kRecords];
    for (auto& r : records) r = default_scr();
    uchar image[kScoreFileBytes];
    file_image(records, image);
    (void)write_replacing(image, sizeof image);
}

}  // namespace

void defaultscore() {
    const auto lock = lock_table();
    if (lock->held()) write_defaults();
}

bool filesave(_scr* scrorder) {
    if (scrorder == nullptr || g_unsaved) return false;
    const auto lock = lock_table();
    if (!lock->held()) return false;
    // What another game saved since this one read the table stays: this game's own entries (what
    // it holds beyond what it read) are ranked into the table as it is now, by the same rules.
    _scr now[kRecords];
    slong header = 0;
    bool merged = false;
    if (g_read.taken && current_table(now, header)) {
        if (header > hiscore) hiscore = header;
        bool changed = false;
        for (std::size_t i = 0; i < kRecords; ++i) changed = changed || !same(now[i], g_read.records[i]);
        if (changed) {
            bool used[kRecords] = {};
            _scr table[kRecords + 1];
            std::copy(std::begin(now), std::end(now), table);
            table[kRecords] = default_scr();
            for (std::size_t i = 0; i < kRecords; ++i) {
                // Each record read is matched once, so an entry equal to one already there still counts.
                bool was_read = false;
                for (std::size_t j = 0; j < kRecords && !was_read; ++j)
                    if (!used[j] && same(scrorder[i], g_read.records[j])) was_read = used[j] = true;
                if (!was_read) rank_into(table, scrorder[i]);
            }
            for (std::size_t i = 0; i < kRecords; ++i) {
                if (same(scrorder[i], table[i])) continue;
                scrorder[i] = table[i];
                merged = true;
            }
        }
    }
    uchar image[kScoreFileBytes];
    file_image(scrorder, image);
    if (!write_replacing(image, sizeof image)) return false;
    std::copy(scrorder, scrorder + kRecords, g_read.records);
    g_read.taken = true;
    return merged;
}

void readtable(_scr* scrorder) {
    if (scrorder == nullptr) return;
    g_read.taken = false;
    // Whatever cannot be read from the file (none can be written, or it ends early) stays a
    // default record.
    for (std::size_t i = 0; i < kRecords; ++i) scrorder[i] = default_scr();

    pc::File f = pc::File::open_read(kScoreFile);
    const bool missing = !f.ok() && f.failure() == pc::OpenFailure::missing;
    const bool ours = f.ok() && signature_ok(f);
    f.close();
    if (!f.ok() && f.failure() == pc::OpenFailure::unreadable) {
        say_unreadable(f.why());
        g_unsaved = true;
        return;
    }
    // A link that leads to anything but a table (or to a table still to be made) is left as it
    // is, and nothing is made beside what it points at.
    if (!missing && !ours && pc::names_a_link(kScoreFile)) {
        (void)keep_foreign_file();
        g_unsaved = true;
        return;
    }

    // Only a table that is not there is replaced by the defaults at once; anything else in its
    // place (not ours, or not a plain file) is moved aside first, and stays if it cannot be. The
    // lock keeps another game from saving between this look at the table and the defaults.
    if (const auto lock = lock_table(); !lock->held()) {
        g_unsaved = true;
    } else {
        f = pc::File::open_read(kScoreFile);
        if (!f.ok() || !signature_ok(f)) {
            const bool gone = !f.ok() && f.failure() == pc::OpenFailure::missing;
            f.close();
            if (gone || keep_foreign_file()) write_defaults();
        }
        f.close();
    }
    // Only records behind our own signature are taken: the file may still be the foreign one
    // when the defaults could not be written over it.
    f = pc::File::open_read(kScoreFile);
    if (!f.ok() || !signature_ok(f)) return;

    uchar table[kRecords * kScrBytes];
    const std::size_t got = f.seek(static_cast<std::int32_t>(kTableAt)) ? f.read(table, sizeof table) : 0;
    f.close();
    for (std::size_t i = 0; i < got / kScrBytes; ++i) scrorder[i] = decode_scr(table + i * kScrBytes);
    std::copy(scrorder, scrorder + kRecords, g_read.records);
    g_read.taken = true;
}

}  // namespace pw
