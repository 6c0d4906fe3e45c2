// The page's picture: the machine's latest frame through the DAC as the canvas wants it (R, G, B,
// A bytes), made only when something on the screen changed since the last one.
#pragma once

#include <array>
#include <cstdint>

#include "host/frame.hpp"

namespace host {

class WebPicture {
public:
    // Whether the frame shows something other than the last one made.
    bool differs(const pc::FrameView& view) const;
    // The 320 x 200 x 4 bytes of the frame, or null when it shows what the last one showed.
    const std::uint8_t* update(const pc::FrameView& view);

private:
    Frame last_;
    bool shown_ = false;
    std::array<std::uint8_t, pc::kShownBytes * 4> rgba_{};
};

}  // namespace host
