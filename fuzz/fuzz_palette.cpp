// The palette file, read into the colour registers and our copy of them.
#include <cstdint>

#include "fuzz_support.hpp"
#include "gfx/palette.hpp"
#include "gfx/pcx.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pwfuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pwfuzz::fresh_machine();
    pw::reset_palette();
    pwfuzz::write_input("screen.dax", data, size);
    pwfuzz::run([] { pw::_loaddax(pwfuzz::path("screen.dax").c_str()); });
    // Whatever levels the file held, the registers keep six bits and the copy is whole.
    pw::_palette all[256];
    pw::_getpalettes(0, 255, all);
    for (int n = 0; n < 256; ++n)
        if ((pc::dac()[n * 3] & 0xC0) != 0 || (pc::dac()[n * 3] != (static_cast<std::uint8_t>(all[n].R) & 63))) __builtin_trap();
    return 0;
}
