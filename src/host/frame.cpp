#include "host/frame.hpp"

#include <cstring>

namespace host {

void Frame::take(const pc::FrameView& view) {
    graphics = view.graphics;
    if (!graphics) {
        blank();
        return;
    }
    std::memcpy(pixels.data(), view.pixels, pixels.size());
    std::memcpy(dac.data(), view.dac, dac.size());
}

void Frame::blank() {
    graphics = false;
    pixels.fill(0);
    dac.fill(0);
}

ColourTable make_colour_table(const std::uint8_t* dac768) {
    ColourTable t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::uint32_t r = dac_to_8bit(dac768[i * 3]);
        const std::uint32_t g = dac_to_8bit(dac768[i * 3 + 1]);
        const std::uint32_t b = dac_to_8bit(dac768[i * 3 + 2]);
        t[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    return t;
}

void convert_frame(const std::uint8_t* pixels, const ColourTable& colours, void* out, std::size_t pitch_bytes) {
    auto* dst_row = static_cast<std::uint8_t*>(out);
    const std::uint32_t* table = colours.data();
    for (int y = 0; y < pc::kScreenH; ++y) {
        const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * pc::kScreenW;
        // Built in a local row and copied out whole, so the texture's alignment never matters.
        std::uint32_t row[pc::kScreenW];
        for (int x = 0; x < pc::kScreenW; x += 8) {
            row[x + 0] = table[src[x + 0]];
            row[x + 1] = table[src[x + 1]];
            row[x + 2] = table[src[x + 2]];
            row[x + 3] = table[src[x + 3]];
            row[x + 4] = table[src[x + 4]];
            row[x + 5] = table[src[x + 5]];
            row[x + 6] = table[src[x + 6]];
            row[x + 7] = table[src[x + 7]];
        }
        std::memcpy(dst_row, row, sizeof row);
        dst_row += pitch_bytes;
    }
}

}  // namespace host
