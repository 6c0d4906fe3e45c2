// Light on round metal: the one lighting model of every pipe we draw, from the upper left.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "palette.hpp"

namespace ag {

enum class Metal { kSteel, kCopper, kBrass, kRed, kYellow };

inline std::uint8_t metal(Metal m, int i) {
    switch (m) {
        case Metal::kCopper: return pal::copper(i);
        case Metal::kBrass: return pal::brass(i);
        case Metal::kRed: return pal::red(i);
        case Metal::kYellow: return pal::yellow(i);
        default: return pal::steel(i);
    }
}

// Brightness 0 to about 1.3 of a point of a tube whose outward direction across the tube is
// (nx, ny) at fraction s of its radius from the axis (0 on the axis, 1 at the outline).
inline double tube_light(double nx, double ny, double s) {
    constexpr double kLx = -0.45, kLy = -0.65, kLz = 0.62;
    s = std::clamp(s, 0.0, 0.985);
    const double z = std::sqrt(1.0 - s * s);
    const double x = nx * s, y = ny * s;
    const double ll = std::sqrt(kLx * kLx + kLy * kLy + kLz * kLz);
    const double lx = kLx / ll, ly = kLy / ll, lz = kLz / ll;
    const double d = std::max(0.0, x * lx + y * ly + z * lz);
    const double hx = lx, hy = ly, hz = lz + 1.0;
    const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    const double shine = std::pow(std::max(0.0, (x * hx + y * hy + z * hz) / hl), 30.0);
    return 0.10 + 0.70 * d + 0.55 * shine;
}

// A brightness as a step 1 to 15 of a 16-step metal ramp (0 is kept for outlines).
inline int tone(double v) { return std::clamp(static_cast<int>(std::lround(v * 14.0)) + 1, 1, 15); }

}  // namespace ag
