/*
 * Turns canvases and palettes into the bytes of the game's files. The PCX, bank and palette
 * writers start from a zeroed header of fixed size, fill fields by offset and append the body, so
 * unset header bytes stay zero. Pixels are stored as palette indices. Input that does not fit the
 * PCX or bank layout throws, and no partial result is returned.
 */
#include "formats.hpp"

#include <stdexcept>

namespace ag {
namespace {

// Stores the low byte first on any host and keeps just the low 16 bits; b must already reach at +
// 1.
void put16(Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// Cuts the tag at 24 bytes because sprite_bank() keeps its record count at offset 24.
void header_tag(Bytes& b, const std::string& tag) {
    for (std::size_t i = 0; i < tag.size() && i < 24; ++i) b[i] = static_cast<std::uint8_t>(tag[i]);
}

}  // namespace

Bytes encode_pcx(const Canvas& c, const Palette& p) {
    if (c.w() % 2 != 0) throw std::runtime_error("a PCX picture of the game needs an even width");
    Bytes out(kPcxHeaderBytes, 0);
    out[0] = 0x0A;  // manufacturer
    out[1] = 0x05;  // version 5: with the 256-colour palette block
    out[2] = 0x01;  // run-length encoding
    out[3] = 0x08;  // bits per pixel
    put16(out, 4, 0);
    put16(out, 6, 0);
    // PCX stores the last column and row, not the size: a width of 320 becomes 319.
    put16(out, 8, c.w() - 1);
    put16(out, 10, c.h() - 1);
    put16(out, 12, 72);  // dots per inch
    put16(out, 14, 72);
    for (int i = 0; i < 16; ++i) {  // the 16-colour palette field: our first 16 colours
        out[16 + 3 * i] = level8(p[i].r);
        out[17 + 3 * i] = level8(p[i].g);
        out[18 + 3 * i] = level8(p[i].b);
    }
    out[65] = 1;               // planes
    put16(out, 66, c.w());     // bytes per line
    put16(out, 68, 1);         // palette info: colour
    put16(out, 70, 320);       // screen size of the picture's own display
    put16(out, 72, 200);

    for (int y = 0; y < c.h(); ++y) {
        int x = 0;
        while (x < c.w()) {
            const std::uint8_t v = c.get(x, y);
            int n = 1;
            while (x + n < c.w() && n < 63 && c.get(x + n, y) == v) ++n;
            // A byte from 0xC0 up reads as a run count, so even a single such pixel needs a pair:
            // 0xC8 becomes C1 C8. Counts have six bits, so 100 equal pixels split into runs of 63
            // and 37.
            if (n > 1 || v >= 0xC0) {
                out.push_back(static_cast<std::uint8_t>(0xC0 | n));
                out.push_back(v);
            } else {
                out.push_back(v);
            }
            x += n;
        }
    }
    // Checked before the palette block is added, so the limit covers the pixel data alone.
    if (out.size() - kPcxHeaderBytes >= 65536)
        throw std::runtime_error("a PCX body must stay below 65,536 bytes for the game's decoder");

    out.push_back(0x0C);
    for (const Rgb& e : p) {
        out.push_back(level8(e.r));
        out.push_back(level8(e.g));
        out.push_back(level8(e.b));
    }
    return out;
}

Bytes image_record(const Canvas& c) {
    Bytes b(4, 0);
    put16(b, 0, c.w());
    put16(b, 2, c.h());
    b.insert(b.end(), c.pixels().begin(), c.pixels().end());
    return b;
}

Bytes sprite_bank(const std::string& tag, const std::vector<Canvas>& records, std::size_t record_bytes) {
    Bytes out(kBankHeaderBytes, 0);
    header_tag(out, tag);
    put16(out, 24, static_cast<int>(records.size()));
    put16(out, 26, static_cast<int>(record_bytes & 0xFFFF));
    for (const Canvas& c : records) {
        const Bytes r = image_record(c);
        // Equal sizes, the four size bytes included, put record n at 32 + n * record_bytes.
        if (r.size() != record_bytes) throw std::runtime_error("a record of bank " + tag + " has the wrong size");
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

Bytes palette_file(const Palette& p) {
    Bytes out(kDaxHeaderBytes, 0);
    header_tag(out, "PIPEWELL PALETTE");
    for (const Rgb& e : p) {
        out.push_back(e.r);
        out.push_back(e.g);
        out.push_back(e.b);
    }
    return out;
}

}  // namespace ag
