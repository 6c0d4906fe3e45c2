#include "host/web/picture.hpp"

namespace host {

bool WebPicture::differs(const pc::FrameView& view) const {
    return !shown_ || !last_.shows(view);
}

const std::uint8_t* WebPicture::update(const pc::FrameView& view) {
    if (!differs(view)) return nullptr;
    last_.take(view);
    shown_ = true;
    // The colour words hold A R G B from the top byte down; the canvas reads R G B A in memory
    // order, which on this little-endian machine is the word A B G R.
    ColourTable colours = make_colour_table(last_.dac.data());
    for (std::uint32_t& c : colours) c = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
    convert_frame(last_.pixels.data(), colours, rgba_.data(), pc::kScreenW * 4);
    return rgba_.data();
}

}  // namespace host
