// What a host writes over the picture on its own account, never through the machine's memory.
#pragma once

#include <cstddef>
#include <string_view>

namespace host {

// Dims a true-colour picture (0xAARRGGBB words, one row every pitch_bytes) to well under half its
// brightness and writes "PAUSED" across its middle in large white letters of our own drawing.
void draw_paused(void* pixels, int w, int h, std::size_t pitch_bytes);

// Writes a notice (notice.hpp) near the picture's bottom, centred, on a dark box: letters sized to
// the picture, wrapped at spaces onto as many lines as it takes, the rest of the picture as it was.
void draw_notice(void* pixels, int w, int h, std::size_t pitch_bytes, std::string_view text);

}  // namespace host
