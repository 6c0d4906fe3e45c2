// The options screen and the letter picker in the page: the same screens as the window's, drawn
// into the canvas over the picture, the machine standing still while the screen is open.
#pragma once

#include <cstdint>
#include <vector>

#include "host/frame.hpp"
#include "host/options/controller.hpp"
#include "host/scaler.hpp"

namespace host {

class WebOptions {
public:
    options::Controller& controller() { return controller_; }
    bool shown() const { return controller_.menu_open() || controller_.picker_open(); }
    // The machine's picture blown up to the canvas's w x h (whole multiples of 320 x 200, hard
    // edges, as the page draws it) with the screen or the picker over it, as R G B A bytes.
    const std::uint8_t* picture(const pc::FrameView& v, int w, int h);

private:
    options::Controller controller_;
    Frame frame_;
    Scaler scaler_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace host
