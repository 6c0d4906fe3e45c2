// An independent reader of the data files, written from the file layouts alone, so that the
// files are checked by something other than the game's own readers.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace assettest {

using Bytes = std::vector<std::uint8_t>;

// The files as the build wrote them beside the game.
inline std::filesystem::path asset_dir() { return PW_ASSET_DIR; }
inline std::filesystem::path asset(const std::string& name) { return asset_dir() / name; }

inline Bytes read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int le16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

struct Image {
    int w = 0, h = 0;
    Bytes px;
    std::uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

// A PCX picture of the game's kind; `error` says what is wrong with it, empty when nothing is.
struct Pcx {
    Image image;
    Bytes palette;  // the 768 bytes of the palette block
    std::size_t body_bytes = 0;
    std::string error;
};

// Decodes line by line as the PCX format lays it out: a run that would cross the end of a line
// is an error, and so is a body that does not end exactly where the palette block begins.
inline Pcx read_pcx(const Bytes& f) {
    Pcx p;
    if (f.size() < 128 + 769) return p.error = "shorter than header and palette block", p;
    if (f[0] != 0x0A || f[1] != 0x05 || f[2] != 0x01 || f[3] != 0x08) return p.error = "not PCX 5, RLE, 8 bits", p;
    const int xmin = le16(f, 4), ymin = le16(f, 6), xmax = le16(f, 8), ymax = le16(f, 10);
    if (xmin != 0 || ymin != 0) return p.error = "picture does not start at 0,0", p;
    const int w = xmax + 1, h = ymax + 1, planes = f[65], bpl = le16(f, 66), info = le16(f, 68);
    if (planes != 1) return p.error = "not one plane", p;
    if (bpl != w) return p.error = "bytes per line is not the width", p;
    if (w % 2 != 0) return p.error = "odd width", p;
    if (info != 1) return p.error = "palette info is not colour", p;
    const std::size_t end = f.size() - 769;
    p.body_bytes = end - 128;
    if (f[end] != 0x0C) return p.error = "no palette marker 0x0C before the last 768 bytes", p;
    p.palette.assign(f.begin() + static_cast<long>(end) + 1, f.end());
    p.image.w = w;
    p.image.h = h;
    std::size_t in = 128;
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < bpl) {
            if (in >= end) return p.error = "body ends inside line " + std::to_string(y), p;
            const std::uint8_t b = f[in++];
            int n = 1;
            std::uint8_t v = b;
            if (b >= 0xC0) {
                if (in >= end) return p.error = "run marker without value", p;
                n = b & 0x3F;
                v = f[in++];
            }
            if (x + n > bpl) return p.error = "a run crosses the end of line " + std::to_string(y), p;
            for (int i = 0; i < n; ++i) p.image.px.push_back(v);
            x += n;
        }
    }
    if (in != end) return p.error = "body goes on after the last line", p;
    return p;
}

// The records of a sprite bank: a 32-byte header, then records of `record_bytes` each.
inline std::vector<Image> read_bank(const Bytes& f, std::size_t record_bytes) {
    std::vector<Image> v;
    for (std::size_t at = 32; at + record_bytes <= f.size(); at += record_bytes) {
        Image im;
        im.w = le16(f, at);
        im.h = le16(f, at + 2);
        if (4 + static_cast<std::size_t>(im.w) * im.h == record_bytes)
            im.px.assign(f.begin() + static_cast<long>(at) + 4, f.begin() + static_cast<long>(at + record_bytes));
        v.push_back(im);
    }
    return v;
}

inline Image pcx_image(const std::string& name) { return read_pcx(read_file(asset(name))).image; }

// Water columns of a band code (0 none, 1 all, 2 left arm and centre, 3 centre and right arm, 4 centre).
inline bool code_holds(int code, int x) {
    switch (code) {
        case 1: return true;
        case 2: return x <= 12;
        case 3: return x >= 7;
        case 4: return x >= 7 && x <= 12;
        default: return false;
    }
}
// Band of a pixel row of a cell: 2 the top six rows, 1 the middle six, 0 the bottom six.
inline int band_of_row(int y) { return y < 6 ? 2 : y < 12 ? 1 : 0; }

// The sixteen files the game reads and how they are laid out.
inline const std::vector<std::string>& pictures() {
    static const std::vector<std::string> v = {"init_2.vor", "vorn2.vor", "scrback1.vor", "scrback2.vor", "scrback3.vor",
                                               "scrback4.vor", "screen.vor", "sco_back.vor", "score.vor"};
    return v;
}
struct BankLayout {
    const char* name;
    int records, record_bytes, w, h;
};
inline const std::vector<BankLayout>& banks() {
    static const std::vector<BankLayout> v = {
        {"item.bmp", 48, 364, 20, 18}, {"end.bmp", 6, 1084, 40, 27}, {"number.bmp", 12, 6484, 80, 81}, {"water.bmp", 18, 1444, 40, 36}};
    return v;
}
inline const std::vector<std::string>& all_files() {
    static const std::vector<std::string> v = {"screen.dax", "init_2.vor", "vorn2.vor", "scrback1.vor", "scrback2.vor",
                                               "scrback3.vor", "scrback4.vor", "screen.vor", "sco_back.vor", "score.vor",
                                               "out.pcc", "item.bmp", "end.bmp", "number.bmp", "water.bmp", "font.bmp"};
    return v;
}

}  // namespace assettest
