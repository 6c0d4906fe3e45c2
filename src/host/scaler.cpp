#include "host/scaler.hpp"

#include <algorithm>
#include <cstring>

namespace host {

std::vector<ScalerTap> scaler_taps(int n, int factor, int m, bool smooth) {
    std::vector<ScalerTap> taps(static_cast<std::size_t>(std::max(m, 0)));
    if (n <= 0 || m <= 0) return taps;
    factor = std::max(factor, 1);
    const std::int64_t big = static_cast<std::int64_t>(n) * factor;  // the blown-up picture's size
    const std::int64_t den = 2 * static_cast<std::int64_t>(m);
    for (int i = 0; i < m; ++i) {
        ScalerTap& t = taps[static_cast<std::size_t>(i)];
        if (!smooth) {
            t.first = static_cast<std::uint16_t>((2 * i + 1) * static_cast<std::int64_t>(n) / den);
            continue;
        }
        // The output pixel's centre in the blown-up picture, less half a pixel: exactly num / den.
        const std::int64_t num = (2 * i + 1) * big - m;
        if (num <= 0) continue;  // before the first centre: the edge pixel alone
        std::int64_t at = num / den;
        std::int64_t frac = num % den;
        if (at >= big - 1) {
            at = big - 1;
            frac = 0;
        }
        const auto first = static_cast<std::uint16_t>(at / factor);
        t.first = first;
        if (frac == 0 || (at + 1) / factor == first) continue;  // inside one picture pixel
        const std::int64_t next = (frac * kScalerOne + den / 2) / den;
        if (next >= kScalerOne)
            t.first = static_cast<std::uint16_t>(first + 1);
        else
            t.next = static_cast<std::uint16_t>(next);
    }
    return taps;
}

void Scaler::configure(int out_w, int out_h, int factor_x, int factor_y, bool smooth) {
    out_w_ = std::max(out_w, 0);
    out_h_ = std::max(out_h, 0);
    cols_ = scaler_taps(pc::kScreenW, factor_x, out_w_, smooth);
    rows_ = scaler_taps(pc::kScreenH, factor_y, out_h_, smooth);
    cols_hard_ = std::all_of(cols_.begin(), cols_.end(), [](const ScalerTap& t) { return t.next == 0; });
    for (auto& l : lanes_) l.assign(static_cast<std::size_t>(out_w_) * 3, 0);
    finished_.assign(static_cast<std::size_t>(out_w_), 0);
}

const std::uint32_t* Scaler::lanes(int row, const std::uint8_t* pixels, const std::uint32_t* colours) {
    for (int s = 0; s < 2; ++s)
        if (lanes_row_[s] == row) return lanes_[s].data();
    // Rows are asked for top to bottom: the slot with the row further up is done with.
    const int s = lanes_row_[0] < lanes_row_[1] ? 0 : 1;
    lanes_row_[s] = row;
    std::uint32_t* out = lanes_[s].data();
    const std::uint8_t* src = pixels + static_cast<std::size_t>(row) * pc::kScreenW;
    for (const ScalerTap& t : cols_) {
        const std::uint32_t a = colours[src[t.first]];
        if (t.next == 0) {
            out[0] = ((a >> 16) & 0xFF) * kScalerOne;
            out[1] = ((a >> 8) & 0xFF) * kScalerOne;
            out[2] = (a & 0xFF) * kScalerOne;
        } else {
            const std::uint32_t b = colours[src[t.first + 1]];
            const std::uint32_t wa = kScalerOne - t.next, wb = t.next;
            out[0] = ((a >> 16) & 0xFF) * wa + ((b >> 16) & 0xFF) * wb;
            out[1] = ((a >> 8) & 0xFF) * wa + ((b >> 8) & 0xFF) * wb;
            out[2] = (a & 0xFF) * wa + (b & 0xFF) * wb;
        }
        out += 3;
    }
    return lanes_[s].data();
}

const std::uint32_t* Scaler::finished(int row, const std::uint8_t* pixels, const std::uint32_t* colours) {
    if (finished_row_ == row) return finished_.data();
    finished_row_ = row;
    std::uint32_t* out = finished_.data();
    if (cols_hard_) {
        const std::uint8_t* src = pixels + static_cast<std::size_t>(row) * pc::kScreenW;
        for (const ScalerTap& t : cols_) *out++ = colours[src[t.first]];
    } else {
        const std::uint32_t* l = lanes(row, pixels, colours);
        constexpr std::uint32_t half = kScalerOne / 2;
        for (int x = 0; x < out_w_; ++x, l += 3)
            *out++ = 0xFF000000u | ((l[0] + half) / kScalerOne) << 16 | ((l[1] + half) / kScalerOne) << 8 |
                     (l[2] + half) / kScalerOne;
    }
    return finished_.data();
}

void Scaler::scale(const std::uint8_t* pixels, const ColourTable& colours, void* out, std::size_t pitch_bytes) {
    // A new frame: nothing kept from the last one.
    lanes_row_[0] = lanes_row_[1] = finished_row_ = -1;
    const std::uint32_t* t = colours.data();
    auto* row_out = static_cast<std::uint8_t*>(out);
    const std::size_t row_bytes = static_cast<std::size_t>(out_w_) * 4;
    constexpr std::uint32_t one2 = kScalerOne * kScalerOne;
    for (const ScalerTap& r : rows_) {
        if (r.next == 0) {
            // Most rows lie inside one picture row, and a run of them is the same row again.
            std::memcpy(row_out, finished(r.first, pixels, t), row_bytes);
        } else {
            const std::uint32_t* a = lanes(r.first, pixels, t);
            const std::uint32_t* b = lanes(r.first + 1, pixels, t);
            const std::uint32_t wa = kScalerOne - r.next, wb = r.next;
            std::uint8_t* dst = row_out;
            for (int x = 0; x < out_w_; ++x, a += 3, b += 3, dst += 4) {
                const std::uint32_t px = 0xFF000000u | ((a[0] * wa + b[0] * wb + one2 / 2) / one2) << 16 |
                                         ((a[1] * wa + b[1] * wb + one2 / 2) / one2) << 8 |
                                         (a[2] * wa + b[2] * wb + one2 / 2) / one2;
                std::memcpy(dst, &px, 4);
            }
        }
        row_out += pitch_bytes;
    }
}

}  // namespace host
