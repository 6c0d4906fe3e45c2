// PNG pictures of our pictures, for looking at them: the --preview output.
#pragma once
#include <string>

#include "canvas.hpp"
#include "palette.hpp"

namespace ag {

// Writes `c` through `p` (6-bit levels shown as the screen shows them, v*4 + v/16), every pixel
// enlarged to sx by sy pixels. Throws std::runtime_error when the file cannot be written.
void write_png(const std::string& path, const Canvas& c, const Palette& p, int sx, int sy);
inline void write_png(const std::string& path, const Canvas& c, const Palette& p, int scale) {
    write_png(path, c, p, scale, scale);
}

}  // namespace ag
