#include "host/window_size.hpp"

#include <algorithm>
#include <cmath>

namespace host {

Size first_window_size(int usable_w, int usable_h, double pixels_per_point) {
    if (!(pixels_per_point >= 0.5 && pixels_per_point <= 8.0)) pixels_per_point = 1.0;
    // Whole pixels of the 85 % box; the multiple is counted in real pixels so the picture
    // blows up by a whole factor on a doubled screen too.
    const double room_w = std::max(0, usable_w) * pixels_per_point * kFirstWindowPercent / 100.0;
    const double room_h = std::max(0, usable_h) * pixels_per_point * kFirstWindowPercent / 100.0;
    const int k = std::max(1, static_cast<int>(std::min(std::floor(room_w / kMinWindowW), std::floor(room_h / kMinWindowH))));
    const int w = static_cast<int>(std::lround(k * kMinWindowW / pixels_per_point));
    const int h = static_cast<int>(std::lround(k * kMinWindowH / pixels_per_point));
    return {std::max(kMinWindowW, w), std::max(kMinWindowH, h)};
}

Size sane_window_size(Size s) {
    // A window larger than any screen made is a damaged number, not a wish.
    if (s.w <= 0 || s.h <= 0 || s.w > kLargestWindow || s.h > kLargestWindow) return {};
    return {std::max(kMinWindowW, s.w), std::max(kMinWindowH, s.h)};
}

Size fit_to_desktop(Size wanted, int usable_w, int usable_h) {
    if (wanted.w <= 0 || wanted.h <= 0 || usable_w <= 0 || usable_h <= 0) return wanted;
    if (wanted.w <= usable_w && wanted.h <= usable_h) return wanted;
    // The widest 4:3 that fits: as wide as the area, or as the area's height allows.
    const int w = std::min(usable_w, static_cast<int>(static_cast<long long>(usable_h) * 4 / 3));
    const int h = w * 3 / 4;
    return {std::max(kMinWindowW, w), std::max(kMinWindowH, h)};
}

bool on_some_screen(int x, int y, Size size, const std::vector<Rect>& screens) {
    const long long cx = static_cast<long long>(x) + size.w / 2;
    const long long cy = static_cast<long long>(y) + size.h / 2;
    return std::any_of(screens.begin(), screens.end(), [&](const Rect& r) {
        return cx >= r.x && cy >= r.y && cx < static_cast<long long>(r.x) + r.w && cy < static_cast<long long>(r.y) + r.h;
    });
}

double pixels_per_point(Size window, Size drawable) {
    if (window.w <= 0 || window.h <= 0 || drawable.w <= 0 || drawable.h <= 0) return 1.0;
    return std::min(static_cast<double>(drawable.w) / window.w, static_cast<double>(drawable.h) / window.h);
}

}  // namespace host
