// A frame of the emulated screen as a host keeps it, and its way through the DAC to true colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/pc.hpp"

namespace host {

// The VGA DAC drives 6-bit levels; spreading them over 0..255 this way keeps 0 black and 63 white.
constexpr std::uint8_t dac_to_8bit(std::uint8_t level) {
    const unsigned v = level & 0x3Fu;
    return static_cast<std::uint8_t>(v * 4 + v / 16);
}

// A copy of what the machine shows, taken at one idle poll so it never holds a half-drawn picture.
struct Frame {
    std::array<std::uint8_t, pc::kShownBytes> pixels{};
    std::array<std::uint8_t, 768> dac{};
    bool graphics = false;

    void take(const pc::FrameView& view);
    // Whether taking the view would change nothing (text mode is always the same black).
    bool shows(const pc::FrameView& view) const;
    // In text mode the window shows black: the picture of the text screen is the terminal's.
    void blank();
};

// 256 colours as 0xAARRGGBB words (SDL_PIXELFORMAT_ARGB8888).
using ColourTable = std::array<std::uint32_t, 256>;
ColourTable make_colour_table(const std::uint8_t* dac768);

// 320 x 200 palette indices to 32-bit pixels, one row every pitch_bytes (at least 1280).
void convert_frame(const std::uint8_t* pixels, const ColourTable& colours, void* out, std::size_t pitch_bytes);

}  // namespace host
