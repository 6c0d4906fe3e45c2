#include "host/scaler.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        if (next >= kScalerOne) {
            t.first = static_cast<std::uint16_t>(first + 1);
        } else {
            t.next = static_cast<std::uint16_t>(next);
            t.next256 = static_cast<std::uint16_t>((frac * 256 + den / 2) / den);
        }
    }
    return taps;
}

namespace {

// Two pixels mixed, b taking w of 256: red and blue side by side in one word, green alone.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    const std::uint32_t v = 256 - w;
    const std::uint32_t rb = ((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8 & 0xFF00FFu;
    const std::uint32_t g = ((a & 0xFF00u) * v + (b & 0xFF00u) * w + 0x8000u) >> 8 & 0xFF00u;
    return 0xFF000000u | rb | g;
}

// Four pixels mixed both ways, in 1/kScalerOne each way, rounded once: red and blue in the two
// halves of one 64-bit word (each mix stays under 2^28), green alone.
inline std::uint64_t red_blue(std::uint32_t p) { return (p & 0xFFu) | static_cast<std::uint64_t>(p & 0xFF0000u) << 16; }
inline std::uint32_t mix4(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11, std::uint32_t wx,
                          std::uint32_t wy) {
    const std::uint32_t ax = kScalerOne - wx, ay = kScalerOne - wy;
    const std::uint64_t top = red_blue(p00) * ax + red_blue(p01) * wx;
    const std::uint64_t bottom = red_blue(p10) * ax + red_blue(p11) * wx;
    constexpr std::uint64_t half = static_cast<std::uint64_t>(kScalerOne * kScalerOne / 2) * 0x100000001u;
    const std::uint64_t rb = (top * ay + bottom * wy + half) >> 20 & 0x000000FF000000FFu;
    const auto g = [](std::uint32_t p) { return (p >> 8) & 0xFFu; };
    const std::uint32_t gv = ((g(p00) * ax + g(p01) * wx) * ay + (g(p10) * ax + g(p11) * wx) * wy + kScalerOne * kScalerOne / 2) >> 20;
    return 0xFF000000u | static_cast<std::uint32_t>(rb) | static_cast<std::uint32_t>(rb >> 16) | gv << 8;
}

// A whole row of mixes. Every channel of every pixel is the same sum as in mix(): each product
// stays under 2^16, so four pixels at a time in sixteen-bit lanes give exactly its bytes.
void mix_row(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b, std::uint32_t* __restrict out, int n,
             std::uint32_t w) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
    const __m128i round = _mm_set1_epi16(0x80);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const auto half = [&](__m128i pa, __m128i pb) {
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(pa, wa), _mm_mullo_epi16(pb, wb)), round);
        return _mm_srli_epi16(sum, 8);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i lo = half(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; x < n; ++x) out[x] = mix(a[x], b[x], w);
}

}  // namespace

void Scaler::configure(int out_w, int out_h, int factor_x, int factor_y, bool smooth) {
    out_w = std::max(out_w, 0);
    out_h = std::max(out_h, 0);
    if (factor_x_ != 0 && out_w == out_w_ && out_h == out_h_ && factor_x == factor_x_ && factor_y == factor_y_ &&
        smooth == smooth_)
        return;
    out_w_ = out_w;
    out_h_ = out_h;
    factor_x_ = factor_x;
    factor_y_ = factor_y;
    smooth_ = smooth;
    cols_ = scaler_taps(pc::kScreenW, factor_x, out_w_, smooth);
    rows_ = scaler_taps(pc::kScreenH, factor_y, out_h_, smooth);
    seams_.clear();
    for (std::size_t x = 0; x < cols_.size(); ++x)
        if (cols_[x].next != 0) seams_.push_back(static_cast<std::uint32_t>(x));
    for (auto& r : spread_) r.assign(static_cast<std::size_t>(out_w_), 0);
}

const std::uint32_t* Scaler::spread(int row, const std::uint8_t* pixels, const std::uint32_t* colours) {
    for (int s = 0; s < 2; ++s)
        if (spread_row_[s] == row) return spread_[s].data();
    const int s = spread_row_[0] < spread_row_[1] ? 0 : 1;  // the row further up is done with
    spread_row_[s] = row;
    std::uint32_t* out = spread_[s].data();
    const std::uint8_t* src = pixels + static_cast<std::size_t>(row) * pc::kScreenW;
    for (std::size_t x = 0; x < cols_.size(); ++x) out[x] = colours[src[cols_[x].first]];
    for (const std::uint32_t x : seams_) {
        const ScalerTap& t = cols_[x];
        out[x] = mix(colours[src[t.first]], colours[src[t.first + 1]], t.next256);
    }
    return out;
}

void Scaler::scale(const std::uint8_t* pixels, const ColourTable& colours, void* out, std::size_t pitch_bytes) {
    spread_row_[0] = spread_row_[1] = -1;  // a new frame: nothing kept from the last one
    const std::uint32_t* t = colours.data();
    auto* row_out = static_cast<std::uint8_t*>(out);
    const std::size_t row_bytes = static_cast<std::size_t>(out_w_) * 4;
    for (const ScalerTap& r : rows_) {
        if (r.next == 0) {
            // Most rows lie inside one picture row, and a run of them is the same row again.
            std::memcpy(row_out, spread(r.first, pixels, t), row_bytes);
        } else {
            const std::uint32_t* a = spread(r.first, pixels, t);
            const std::uint32_t* b = spread(r.first + 1, pixels, t);
            // The output's memory is only ever written as whole words: it takes them as its pixels.
            auto* mixed = reinterpret_cast<std::uint32_t*>(row_out);
            mix_row(a, b, mixed, out_w_, r.next256);
            // Where a seam column crosses a seam row four pixels meet: mixed from the picture itself.
            const std::uint8_t* sa = pixels + static_cast<std::size_t>(r.first) * pc::kScreenW;
            const std::uint8_t* sb = sa + pc::kScreenW;
            for (const std::uint32_t x : seams_) {
                const ScalerTap& c = cols_[x];
                mixed[x] = mix4(t[sa[c.first]], t[sa[c.first + 1]], t[sb[c.first]], t[sb[c.first + 1]], c.next, r.next);
            }
        }
        row_out += pitch_bytes;
    }
}

}  // namespace host
