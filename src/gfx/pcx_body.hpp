// The run-length body of a PCX picture, decoded on its own: what a picture file draws, without
// the file. Shared by the picture reader and the decoder's benchmark.
#pragma once
#include <cstddef>
#include "pc/dos_types.hpp"

namespace pw::gfx {

// Runs the body's `n` bytes into `dst`, which holds `room` bytes, and stops there. Transparent:
// a 0 pixel leaves the destination as it was.
void decode_pcx_body(const uchar* body, std::size_t n, uchar* dst, std::size_t room, bool transparent);

}  // namespace pw::gfx
