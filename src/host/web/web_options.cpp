#include "host/web/web_options.hpp"

#include <algorithm>

namespace host {

const std::uint8_t* WebOptions::picture(const pc::FrameView& v, int w, int h) {
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
    frame_.take(v);
    pixels_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    scaler_.configure(w, h, std::max(1, w / pc::kScreenW), std::max(1, h / pc::kScreenH), false);
    scaler_.scale(frame_.pixels.data(), make_colour_table(frame_.dac.data()), pixels_.data(), static_cast<std::size_t>(w) * 4);
    controller_.draw({pixels_.data(), w, h, static_cast<std::size_t>(w) * 4});
    // 0xAARRGGBB words, stored low byte first, to the canvas's R G B A bytes.
    for (std::uint32_t& p : pixels_) p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    return reinterpret_cast<const std::uint8_t*>(pixels_.data());
}

}  // namespace host
