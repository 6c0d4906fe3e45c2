// PCX pictures, decoded from one read of the whole body, and the palette file.
#include "gfx/pcx.hpp"

#include <cstring>

#include "game/exitpath.hpp"
#include "gfx/palette.hpp"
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

// Runs the body into `dst`, which holds `room` bytes, and stops there.
void decode(const uchar* body, std::size_t n, uchar* dst, std::size_t room, bool transparent) {
    std::size_t in = 0, at = 0;
    while (in < n && at < room) {
        const uchar b = body[in++];
        std::size_t count = 1;
        uchar value = b;
        if (b >= 0xC0) {
            if (in >= n) break;  // a run marker with no value byte after it
            count = b & 0x3F;
            value = body[in++];
        }
        if (count > room - at) count = room - at;
        if (!(transparent && value == 0)) std::memset(dst + at, value, count);
        at += count;
    }
}

}  // namespace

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
    decode(body.get(), got, buf + lead, buf_bytes - lead, (op & kPcxTransparent) != 0);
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
