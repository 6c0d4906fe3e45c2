// Small data files of the game's formats, made in code: PCX pictures, palette files, sprite
// banks. Shared by the graphics tests, the benchmarks and the fuzz seeds.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pwfiles {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// A PCX file around `body`: the 128-byte header (id, xmin, ymin, xmax, ymax and the usual
// fields), the body, then the 769-byte palette block.
inline Bytes pcx_file(const Bytes& body, int xmin, int ymin, int xmax, int ymax,
                      Bytes id = {0x0A, 0x05, 0x01, 0x08}) {
    Bytes f(128, 0);
    for (std::size_t i = 0; i < 4 && i < id.size(); ++i) f[i] = id[i];
    put16(f, 4, xmin);
    put16(f, 6, ymin);
    put16(f, 8, xmax);
    put16(f, 10, ymax);
    put16(f, 12, 72);
    put16(f, 14, 72);
    f[65] = 1;                        // one plane
    put16(f, 66, xmax - xmin + 1);    // bytes per line: the width, which is even
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(0x0C);
    f.insert(f.end(), 768, 0);
    return f;
}

// Run-length encodes pixels the way a PCX writer does: runs of up to 63, and any byte of 0xC0
// or more always as a run so that it is not taken for a marker.
inline Bytes rle(const Bytes& pixels) {
    Bytes out;
    for (std::size_t i = 0; i < pixels.size();) {
        std::size_t n = 1;
        while (i + n < pixels.size() && pixels[i + n] == pixels[i] && n < 63) ++n;
        if (n > 1 || pixels[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | n));
        out.push_back(pixels[i]);
        i += n;
    }
    return out;
}

// A full-screen picture like the game's backgrounds: bands of the shimmering ramp colours 8 to
// 27 with a framed well and some detail, so that it holds long runs and single pixels both.
inline Bytes screen_picture() {
    Bytes p(64000);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            std::uint8_t c = static_cast<std::uint8_t>(8 + ((x / 16 + y / 10) % 20));
            if (x >= 100 && x <= 239 && y < 190) c = 1;
            if ((x == 99 || x == 240) && y < 191) c = 200;
            if (((x * 7 + y * 13) % 97) == 0) c = static_cast<std::uint8_t>(100 + (x + y) % 60);
            p[static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)] = c;
        }
    }
    return p;
}

// A palette file: 32 header bytes, then `entries` entries of R, G, B.
inline Bytes dax_file(std::size_t levels_bytes = 768) {
    Bytes f(32, 0xEE);
    for (std::size_t i = 0; i < levels_bytes; ++i) f.push_back(static_cast<std::uint8_t>(i % 64));
    return f;
}

// A sprite bank: the 32-byte header, then `records` records of `size` bytes, each w by h with
// pixels of value (record number + 1).
inline Bytes bank_file(std::size_t records, std::size_t size, int w, int h) {
    Bytes f(32, 0x42);
    for (std::size_t r = 0; r < records; ++r) {
        Bytes rec(size, 0);
        put16(rec, 0, w);
        put16(rec, 2, h);
        for (std::size_t i = 4; i < size; ++i) rec[i] = static_cast<std::uint8_t>(r + 1);
        f.insert(f.end(), rec.begin(), rec.end());
    }
    return f;
}

inline bool write_file(const std::string& name, const Bytes& b) {
    std::FILE* fp = std::fopen(name.c_str(), "wb");
    if (fp == nullptr) return false;
    const bool ok = b.empty() || std::fwrite(b.data(), 1, b.size(), fp) == b.size();
    return std::fclose(fp) == 0 && ok;
}

}  // namespace pwfiles
