// The PCX decoder straight into video memory, opaque and transparent: nothing past the shown
// screen may change.
#include <cstdint>

#include "fuzz_support.hpp"
#include "gfx/pcx.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pwfuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pwfuzz::fresh_machine();
    pwfuzz::write_input("screen.vor", data, size);
    pwfuzz::run([] { pw::pcx_to_screen(pwfuzz::path("screen.vor").c_str(), 0); });
    pwfuzz::expect_spare_untouched();
    pwfuzz::run([] { pw::pcx_to_screen(pwfuzz::path("screen.vor").c_str(), pw::kPcxTransparent); });
    pwfuzz::expect_spare_untouched();
    return 0;
}
