// Screen pictures as indexed PNG files (colour type 3): the palette indices as they are, the DAC
// as the palette. The window's screenshots and the replay's captures are the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/frame.hpp"

namespace host {

// The whole file in memory: width x height indices, row by row, and 768 6-bit DAC levels.
std::vector<std::uint8_t> encode_indexed_png(const std::uint8_t* pixels, int width, int height, const std::uint8_t* dac768);

// The same written to path through os::replace_file (whole or not at all, under its rule for
// links, pipes and folders). False with "PATH: reason" in *why when the old file is left as it was.
bool write_indexed_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
                       const std::uint8_t* dac768, std::string* why);

// The 320 x 200 screen of a frame.
bool write_frame_png(const std::string& path, const Frame& frame, std::string* why);

}  // namespace host
