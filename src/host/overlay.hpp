// What a host writes over the picture on its own account, never through the machine's memory.
#pragma once

#include <cstddef>

namespace host {

// Dims a true-colour picture (0xAARRGGBB words, one row every pitch_bytes) to well under half its
// brightness and writes "PAUSED" across its middle in large white letters of our own drawing.
void draw_paused(void* pixels, int w, int h, std::size_t pitch_bytes);

}  // namespace host
