// The PCX decoder into a 364-byte record, as the rejected-piece tile is read, and the record
// drawn afterwards if it came out whole.
#include <cstdint>
#include <vector>

#include "fuzz_support.hpp"
#include "gfx/pcx.hpp"
#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pwfuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pwfuzz::fresh_machine();
    pwfuzz::write_input("out.pcc", data, size);
    // A record, and a record laid over what it held.
    for (const int op : {1, 3}) {
        // Exactly the record's size on the heap, so that a byte past it is caught.
        std::vector<pw::uchar> rec(pw::kTileBytes, 0);
        pwfuzz::mark_spare();
        pwfuzz::run([&] { pw::_pcx2mem(pwfuzz::path("out.pcc").c_str(), rec.data(), static_cast<pw::sint>(op), rec.size()); });
        pwfuzz::expect_spare_untouched();
        // Drawn wherever its header puts it, clipped at video memory.
        if (pw::record_fits(rec.data(), rec.size(), rec.size())) pw::_putimage(160, 55, rec.data(), pw::kOpCopy, rec.size());
        pw::_putimage(310, 195, rec.data(), pw::kOpTransparent, rec.size());
    }
    pwfuzz::run([] { pw::_pcx2mem(pwfuzz::path("out.pcc").c_str(), pw::out, pw::kPcxRecordHeader, sizeof pw::out); });
    return 0;
}
