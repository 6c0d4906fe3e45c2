// The sprite banks: records read on demand with the one record reader, tested with record_fits
// and drawn, and the piece tiles read at start-up. The bank's 32-byte header, which the game
// never reads, gives the place and the combining mode to draw with, so that the drawing meets
// every edge of video memory.
#include <cstdint>
#include <vector>

#include "fuzz_support.hpp"
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pwfuzz::init();
    return 0;
}

namespace {

pw::sint le16(const std::uint8_t* data, std::size_t size, std::size_t at) {
    if (at + 1 >= size) return 0;
    return static_cast<pw::sint>(static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pwfuzz::fresh_machine();
    pwfuzz::write_input("bank.bmp", data, size);
    const pw::sint x = le16(data, size, 0), y = le16(data, size, 2);
    constexpr pw::sint kOps[] = {pw::kOpCopy, pw::kOpOr, pw::kOpAnd, pw::kOpXor, pw::kOpTransparent, 3};
    const pw::sint op = kOps[(size > 4 ? data[4] : 0) % 6];
    for (const std::size_t s : {pw::kTileBytes, pw::kEndFrameBytes, pw::kWaterFrameBytes, pw::kNumberBytes}) {
        for (pw::slong i = 0; i < 3; ++i) {
            std::vector<pw::uchar> rec(s, 0);
            std::size_t got = 0;
            pwfuzz::run([&] {
                got = pw::_loadfile(pwfuzz::path("bank.bmp").c_str(), rec.data(), pw::kBankHeader + i * static_cast<pw::slong>(s), 1,
                                    static_cast<pw::uint>(s));
            });
            if (got > s) __builtin_trap();
            if (pw::record_fits(rec.data(), got, s)) pw::_putimage(x, y, rec.data(), op, s);
            // Even without the test, drawing keeps to the bytes that were read.
            std::vector<pw::uchar> part(rec.begin(), rec.begin() + static_cast<std::ptrdiff_t>(got));
            pw::_putimage(x, y, part.data(), op, part.size());
        }
    }
    // The same bytes as the start-up files: every tile that survives the load is drawable.
    pwfuzz::write_input("font.bmp", data, size);
    pwfuzz::write_input("item.bmp", data, size);
    pwfuzz::write_input("out.pcc", data, size);
    pwfuzz::in_scratch([] { pwfuzz::run([] { pw::_load(); }); });
    for (int k = 0; k < 48; ++k) {
        const pw::uchar* tile = pw::block[k / 16][k % 16];
        const pw::sint w = pw::record_width(tile), h = pw::record_height(tile);
        if (!(w == 0 && h == 0) && !pw::record_fits(tile, pw::kTileBytes, pw::kTileBytes)) __builtin_trap();
        pw::_putimage(x, y, tile, op, pw::kTileBytes);
    }
    return 0;
}
