// "score.dat": the signature, the all-time high score and ten records of 32 bytes, all
// little-endian, read and written field by field. Whatever the file holds, no byte of it is
// trusted to size anything: every read is into a buffer of fixed length.
#include <cstdio>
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

// The game says nothing about its table; the player still learns, once a run and on standard
// error only, that scores are not being kept and why.
bool g_said = false;

void say_once(const std::string& what) {
    if (g_said) return;
    g_said = true;
    std::fprintf(stderr, "pipewell: %s\n", what.c_str());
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
    if (pc::replace_file(kScoreFile, kScoreTemp, bytes, n, &why)) return true;
    say_once("cannot save the high-score table (" + why + ")");
    return false;
}

// A file that is not ours is moved aside, not lost, before the default table takes its place.
// A rename needs no room on the disk and never leaves half a copy.
bool keep_foreign_file() {
    std::string why;
    if (pc::move_aside(kScoreFile, kScoreBad, kKeptAside, &why)) return true;
    say_once("the high-score table is not one of ours and cannot be moved aside (" + why +
             "); it is left as it is and no score is saved");
    return false;
}

}  // namespace

void reset_scorefile() { g_said = false; }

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

void defaultscore() {
    _scr records[kRecords];
    for (auto& r : records) r = default_scr();
    uchar image[kScoreFileBytes];
    file_image(records, image);
    (void)write_replacing(image, sizeof image);
}

void filesave(const _scr* scrorder) {
    if (scrorder == nullptr) return;
    uchar image[kScoreFileBytes];
    file_image(scrorder, image);
    (void)write_replacing(image, sizeof image);
}

void readtable(_scr* scrorder) {
    if (scrorder == nullptr) return;
    // Whatever cannot be read from the file (none can be written, or it ends early) stays a
    // default record.
    for (std::size_t i = 0; i < kRecords; ++i) scrorder[i] = default_scr();

    // Only a table that is not there is replaced by the defaults at once. One that is there but
    // cannot be read is left alone: the game plays on with the defaults in memory. Anything else
    // in its place (not ours, or not a plain file) is moved aside first, and stays if it cannot be.
    pc::File f = pc::File::open_read(kScoreFile);
    if (!f.ok() && f.failure() == pc::OpenFailure::unreadable) {
        say_unreadable(f.why());
        return;
    }
    if (!f.ok() || !signature_ok(f)) {
        const bool missing = !f.ok() && f.failure() == pc::OpenFailure::missing;
        f.close();
        if (!missing && !keep_foreign_file()) return;
        defaultscore();
        f = pc::File::open_read(kScoreFile);
    }
    // Only records behind our own signature are taken: the file may still be the foreign one
    // when the defaults could not be written over it.
    if (!f.ok() || !signature_ok(f)) return;

    uchar table[kRecords * kScrBytes];
    const std::size_t got = f.seek(static_cast<std::int32_t>(kTableAt)) ? f.read(table, sizeof table) : 0;
    f.close();
    for (std::size_t i = 0; i < got / kScrBytes; ++i) scrorder[i] = decode_scr(table + i * kScrBytes);
}

}  // namespace pw
