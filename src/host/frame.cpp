#include "host/frame.hpp"

#include <cstring>

namespace host {

bool Frame::shows(const pc::FrameView& view) const {
    if (graphics != view.graphics) return false;
    return !graphics || (std::memcmp(pixels.data(), view.pixels, pixels.size()) == 0 &&
                         std::memcmp(dac.data(), view.dac, dac.size()) == 0);
}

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

namespace {

// One row: a lookup and a store per pixel, four at a time. Nothing the row writes can change
// the indices or the table, so the compiler keeps it to exactly that.
void convert_row(const std::uint8_t* __restrict src, const std::uint32_t* __restrict t, std::uint8_t* __restrict dst) {
    for (int x = 0; x < pc::kScreenW; x += 4, src += 4, dst += 16) {
        const std::uint32_t p0 = t[src[0]], p1 = t[src[1]], p2 = t[src[2]], p3 = t[src[3]];
        // memcpy keeps any alignment of the texture's memory legal; it compiles to plain stores.
        std::memcpy(dst, &p0, 4);
        std::memcpy(dst + 4, &p1, 4);
        std::memcpy(dst + 8, &p2, 4);
        std::memcpy(dst + 12, &p3, 4);
    }
}

}  // namespace

void convert_frame(const std::uint8_t* pixels, const ColourTable& colours, void* out, std::size_t pitch_bytes) {
    auto* dst_row = static_cast<std::uint8_t*>(out);
    for (int y = 0; y < pc::kScreenH; ++y, dst_row += pitch_bytes)
        convert_row(pixels + static_cast<std::size_t>(y) * pc::kScreenW, colours.data(), dst_row);
}

}  // namespace host
