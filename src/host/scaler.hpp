// Blows the 320 x 200 picture up to any rectangle on the CPU, in one pass from palette indices to
// true-colour pixels, so a window needs one upload and one plain copy per changed frame.
//
// Sharp: the picture is first thought of as blown up by whole factors with hard pixel edges, and
// that is then smoothed (bilinear, the way a texture unit samples with its edges clamped) to the
// rectangle: crisp pixels without the uneven rows of a plain stretch. Only the rows and columns
// where two picture pixels meet are blended; all the others are copies.
// Hard: every output pixel is the picture pixel under its centre (also whole multiples exactly).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/frame.hpp"

namespace host {

// One output column (or row): the picture pixel it starts from and how much of the next one it
// takes, in 1/kScalerOne, and the same in 1/256 for a blend of two pixels alone (one rounding
// of a blend of two never strays a whole level from the exact value; a blend of four, both ways,
// takes the finer weights). next is 0 where the output lies inside one picture pixel.
struct ScalerTap {
    std::uint16_t first = 0;
    std::uint16_t next = 0;
    std::uint16_t next256 = 0;
};
constexpr std::uint32_t kScalerOne = 1024;

// The taps of one axis: n picture pixels blown up by a whole factor, smoothed to m output pixels
// (smooth) or each output pixel taking the picture pixel under its centre (hard).
std::vector<ScalerTap> scaler_taps(int n, int factor, int m, bool smooth);

class Scaler {
public:
    // out_w x out_h output pixels; factor_x/factor_y the whole blow-up before smoothing. The same
    // settings again keep the weights already worked out.
    void configure(int out_w, int out_h, int factor_x, int factor_y, bool smooth);
    int width() const { return out_w_; }
    int height() const { return out_h_; }

    // 320 x 200 palette indices through the colours into out_w x out_h 0xAARRGGBB words, one row
    // every pitch_bytes (at least 4 * out_w).
    void scale(const std::uint8_t* pixels, const ColourTable& colours, void* out, std::size_t pitch_bytes);

private:
    // A picture row spread over the output width as finished pixels.
    const std::uint32_t* spread(int row, const std::uint8_t* pixels, const std::uint32_t* colours);

    int out_w_ = 0, out_h_ = 0;
    int factor_x_ = 0, factor_y_ = 0;  // 0: not configured yet
    bool smooth_ = false;
    std::vector<ScalerTap> cols_, rows_;
    std::vector<std::uint32_t> seams_;  // the output columns that blend two picture columns
    // The two rows a blended output row lies between; rows are asked for top to bottom.
    std::vector<std::uint32_t> spread_[2];
    int spread_row_[2] = {-1, -1};
};

}  // namespace host
