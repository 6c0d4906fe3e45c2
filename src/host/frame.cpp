#include "host/frame.hpp"

#include <bit>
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
    const std::uint32_t* t = colours.data();
    for (int y = 0; y < pc::kScreenH; ++y, dst_row += pitch_bytes) {
        const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * pc::kScreenW;
        std::uint8_t* dst = dst_row;
        if constexpr (std::endian::native == std::endian::little) {
            // Eight indices in one load and two pixels in every store: the table lookups are all
            // that is left. memcpy keeps any alignment of the texture's memory legal.
            const auto pair = [t](std::uint64_t idx, int shift) {
                return t[(idx >> shift) & 0xFF] | static_cast<std::uint64_t>(t[(idx >> (shift + 8)) & 0xFF]) << 32;
            };
            for (int x = 0; x < pc::kScreenW; x += 8, src += 8, dst += 32) {
                std::uint64_t idx;
                std::memcpy(&idx, src, 8);
                const std::uint64_t p0 = pair(idx, 0), p1 = pair(idx, 16), p2 = pair(idx, 32), p3 = pair(idx, 48);
                std::memcpy(dst, &p0, 8);
                std::memcpy(dst + 8, &p1, 8);
                std::memcpy(dst + 16, &p2, 8);
                std::memcpy(dst + 24, &p3, 8);
            }
        } else {
            for (int x = 0; x < pc::kScreenW; ++x, dst += 4) std::memcpy(dst, &t[src[x]], 4);
        }
    }
}

}  // namespace host
