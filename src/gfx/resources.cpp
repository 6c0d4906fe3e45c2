// The data files: the one record reader, the existence test and the resources kept for the run.
#include "gfx/resources.hpp"

#include "game/exitpath.hpp"
#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "pc/pc.hpp"

namespace pw {

uchar font[64][8];
uchar block[3][16][kTileBytes];
uchar out[kTileBytes];

namespace {
constexpr sint kItemRecords = 48;
}

void _existfile(const char* filename) {
    pc::File f = pc::File::open_read(filename);
    if (!f.ok()) quit_missing(filename);
    f.close();
}

std::size_t _loadfile(const char* filename, uchar* buf, slong offset, sint num, uint size) {
    pc::File f = pc::File::open_read(filename);
    if (!f.ok()) quit_missing(filename);
    std::size_t total = 0;
    if (buf != nullptr && num > 0 && size > 0 && f.seek(offset)) {
        for (sint i = 0; i < num; ++i) {
            const std::size_t got = f.read(buf + total, size);
            total += got;
            if (got < size) break;  // the file ends here
        }
    }
    f.close();
    return total;
}

bool record_fits(const uchar* rec, std::size_t bytes_read, std::size_t record_bytes) {
    if (rec == nullptr || record_bytes < 4 || bytes_read < record_bytes) return false;
    const std::int64_t w = record_width(rec);
    const std::int64_t h = record_height(rec);
    return w >= 1 && h >= 1 && 4 + w * h <= static_cast<std::int64_t>(record_bytes);
}

void _load() {
    _loadfile("font.bmp", &font[0][0], 0, 64, 8);
    const std::size_t got = _loadfile("item.bmp", &block[0][0][0], kBankHeader, kItemRecords, kTileBytes);
    // A tile the file did not hold whole, or whose header lies, is kept from ever being drawn.
    for (sint k = 0; k < kItemRecords; ++k) {
        uchar* rec = block[k / 16][k % 16];
        const std::size_t start = static_cast<std::size_t>(k) * kTileBytes;
        const std::size_t read = got > start ? got - start : 0;
        if (!record_fits(rec, read, kTileBytes)) set_record_size(rec, 0, 0);
    }
    _existfile("out.pcc");
    _pcx2mem("out.pcc", out, kPcxRecordHeader, sizeof out);
}

}  // namespace pw
