// Packed bytes as a recording's table line and a link's fragment carry them: any text gives its
// bytes back within the limit or nothing, and bytes packed come back as they were.
#include <cstdint>
#include <string>

#include "host/deflate.hpp"
#include "host/packed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto out = host::unpack(text, 4096); out && out->size() > 4096) __builtin_trap();
    if (const auto out = host::zlib_decompress(data, size, 4096); out && out->size() > 4096) __builtin_trap();
    if (host::unpack(host::pack(text), size) != text) __builtin_trap();
    return 0;
}
