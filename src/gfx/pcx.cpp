// PCX pictures, decoded from one read of the whole body, and the palette file.
#include "gfx/pcx.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "game/exitpath.hpp"
#include "gfx/palette.hpp"
#include "gfx/pcx_body.hpp"
#include "gfx/primitives.hpp"
#include "pc/pc.hpp"

namespace pw {

PcxHeader _pcx;

namespace {

constexpr uchar kPcxId[4] = {0x0A, 0x05, 0x01, 0x08};  // maker 10, version 5, run-length, 8 bits
constexpr std::int32_t kHeaderBytes = 128;
constexpr std::int32_t kPaletteBlock = 769;  // the marker and 256 colours at the end: never read
constexpr std::int32_t kMaxBody = 65535;     // the body length is a 16-bit count
constexpr std::int32_t kDaxHeader = 32;
constexpr std::size_t kDaxEntries = 256;

sint le16(const uchar* p) { return static_cast<sint>(static_cast<uint>(p[0] | (p[1] << 8))); }

// Bytes below 0xC0 stand for themselves. A byte is a run marker when its top two bits are set:
// this finds whether any of eight bytes is one, without looking at them one by one.
constexpr std::uint64_t kTopBits = 0x8080808080808080ull;
inline std::uint64_t markers_of(std::uint64_t eight) { return eight & (eight << 1) & kTopBits; }

// Copies the literal bytes at the start of `src` (at most `most`) to `dst`; returns how many.
inline std::size_t copy_literals(const uchar* src, uchar* dst, std::size_t most) {
    std::size_t k = 0;
    // Eight at a time while none of them is a marker: a noisy picture is almost all literals.
    while (k + 8 <= most) {
        std::uint64_t eight;
        std::memcpy(&eight, src + k, 8);
        if (markers_of(eight) != 0) break;
        std::memcpy(dst + k, &eight, 8);
        k += 8;
    }
    while (k < most && src[k] < 0xC0) {
        dst[k] = src[k];
        ++k;
    }
    return k;
}

inline std::size_t copy_literals_transparent(const uchar* src, uchar* dst, std::size_t most) {
    std::size_t k = 0;
    while (k < most && src[k] < 0xC0) {
        if (src[k] != 0) dst[k] = src[k];
        ++k;
    }
    return k;
}

// Most runs in a picture are short: two to a few bytes. Two overlapping stores of a fixed size
// fill exactly `count` bytes without a call or a loop.
inline void fill_run(uchar* d, uchar v, std::size_t count) {
    if (count >= 17) {
        std::memset(d, v, count);
    } else if (count >= 8) {
        const std::uint64_t w = v * 0x0101010101010101ull;
        std::memcpy(d, &w, 8);
        std::memcpy(d + count - 8, &w, 8);
    } else if (count >= 4) {
        const std::uint32_t w = v * 0x01010101u;
        std::memcpy(d, &w, 4);
        std::memcpy(d + count - 4, &w, 4);
    } else if (count >= 2) {
        const auto w = static_cast<std::uint16_t>(v * 0x0101u);
        std::memcpy(d, &w, 2);
        std::memcpy(d + count - 2, &w, 2);
    } else if (count == 1) {
        d[0] = v;
    }
}

// The exact decoder: every byte it writes is one the body puts there. Goes on from `in` and
// `at` and leaves them where it stopped.
void decode_exact(const uchar* body, std::size_t& in, std::size_t n, uchar* dst, std::size_t& at, std::size_t room,
                  bool transparent) {
    while (in < n && at < room) {
        const std::size_t most = std::min(n - in, room - at);
        const std::size_t lit = transparent ? copy_literals_transparent(body + in, dst + at, most)
                                            : copy_literals(body + in, dst + at, most);
        in += lit;
        at += lit;
        if (in >= n || at >= room) break;
        // A run: the count in the marker's low six bits, then the value.
        const std::size_t marker = body[in++];
        if (in >= n) break;  // a run marker with no value byte after it
        const uchar value = body[in++];
        const std::size_t count = std::min(marker & 0x3F, room - at);
        if (!(transparent && value == 0)) fill_run(dst + at, value, count);
        at += count;
    }
}

// Into a scratch buffer with room to spare, every step can store a whole eight bytes (a run up
// to sixty-four) and then move on by what the body really holds: no branch on the length of
// each stretch. The picture then goes to its place in one block move. Stops while at least 16
// body bytes and kSpare bytes of room are left, for the exact decoder to finish.
constexpr std::size_t kScratchRoom = 65536;
constexpr std::size_t kSpare = 64;  // the most a run of 63 writes past where it starts, rounded up

std::size_t decode_fast(const uchar* body, std::size_t& in, std::size_t n, uchar* out, std::size_t room) {
    std::size_t at = 0;
    while (in + 16 <= n && at + kSpare <= room) {
        if (body[in] >= 0xC0) {
            // Runs often follow runs: the test on the first byte is then foreseen, and the next
            // step need not wait for this one's sums.
            const std::size_t count = body[in] & 0x3F;
            const std::uint64_t fill = body[in + 1] * 0x0101010101010101ull;
            in += 2;
            std::memcpy(out + at, &fill, 8);
            for (std::size_t k = 8; k < count; k += 8) std::memcpy(out + at + k, &fill, 8);
            at += count;
            continue;
        }
        std::uint64_t eight;
        std::memcpy(&eight, body + in, 8);
        std::memcpy(out + at, &eight, 8);
        const std::uint64_t markers = markers_of(eight);
        if (markers == 0) {
            in += 8;
            at += 8;
            continue;
        }
        // The literals up to the marker; the marker itself is the next step's.
        const auto literals = static_cast<unsigned>(std::countr_zero(markers)) / 8;
        in += literals;
        at += literals;
    }
    return at;
}

}  // namespace

namespace gfx {

void decode_pcx_body(const uchar* body, std::size_t n, uchar* dst, std::size_t room, bool transparent) {
    std::size_t in = 0, at = 0;
    if (!transparent && room <= kScratchRoom) {
        static uchar scratch[kScratchRoom + kSpare];  // the game decodes on one thread
        at = decode_fast(body, in, n, scratch, room);
        std::memcpy(dst, scratch, at);
    }
    decode_exact(body, in, n, dst, at, room, transparent);
}

}  // namespace gfx

void _pcx2mem(const char* pcxname, uchar* buf, sint op, std::size_t buf_bytes) {
    pc::File f = pc::File::open_read(pcxname);
    if (!f.ok()) quit_missing(pcxname);
    uchar head[12];
    if (f.read(head, sizeof head) != sizeof head) return;
    std::memcpy(_pcx.id, head, 4);
    _pcx.xmin = le16(head + 4);
    _pcx.ymin = le16(head + 6);
    _pcx.xmax = le16(head + 8);
    _pcx.ymax = le16(head + 10);
    if (std::memcmp(_pcx.id, kPcxId, sizeof kPcxId) != 0) return;

    const std::int32_t len = f.length();
    const std::int32_t n = len < 0 ? -1 : len - kHeaderBytes - kPaletteBlock;
    if (n < 0 || n > kMaxBody) return;

    // The header must describe a picture that fits where it is going, or none of it is drawn.
    const bool record = (op & kPcxRecordHeader) != 0;
    const std::int64_t w = std::int64_t{_pcx.xmax} - _pcx.xmin + 1;
    const std::int64_t h = std::int64_t{_pcx.ymax} - _pcx.ymin + 1;
    const std::size_t lead = record ? 4 : 0;
    if (buf == nullptr || buf_bytes < lead || w < 1 || h < 1 || w > INT16_MAX || h > INT16_MAX ||
        static_cast<std::uint64_t>(w * h) > buf_bytes - lead)
        return;

    if (record) set_record_size(buf, static_cast<sint>(w), static_cast<sint>(h));
    pc::HeapBlock body = pc::alloc(static_cast<std::size_t>(n));
    if (!body) quit_alloc();
    std::size_t got = 0;
    if (f.seek(kHeaderBytes)) got = f.read(body.get(), static_cast<std::size_t>(n));
    f.close();
    gfx::decode_pcx_body(body.get(), got, buf + lead, buf_bytes - lead, (op & kPcxTransparent) != 0);
}

void pcx_to_screen(const char* pcxname, sint op) { _pcx2mem(pcxname, pc::vram(), op, pc::kShownBytes); }

void _loaddax(const char* daxname) {
    pc::File f = pc::File::open_read(daxname);
    if (!f.ok()) quit_missing(daxname);
    uchar levels[kDaxEntries * 3];
    std::size_t got = 0;
    if (f.seek(kDaxHeader)) got = f.read(levels, sizeof levels);
    f.close();
    // A short file sets the entries it holds in full and leaves the others as they were.
    for (std::size_t i = 0; i < got / 3; ++i) {
        const _palette e{static_cast<schar>(levels[3 * i]), static_cast<schar>(levels[3 * i + 1]),
                         static_cast<schar>(levels[3 * i + 2])};
        _setpalette(static_cast<sint>(i), &e);
    }
}

}  // namespace pw
