#include "host/png_writer.hpp"

#include <array>

#include "host/deflate.hpp"
#include "os/files.hpp"

namespace host {
namespace {

// Most significant byte first, as PNG stores its numbers: 320 goes out as 00 00 01 40.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>((v >> s) & 0xFFu));
}

// The length counts the data alone, while the checksum covers the type and the data, so start is
// taken after the length is written. The type's fifth character is the string's terminator and
// stays out. With n zero, data may be null.
void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t n) {
    put_u32(out, static_cast<std::uint32_t>(n));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (n > 0) out.insert(out.end(), data, data + n);
    put_u32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<std::uint8_t> encode_indexed_png(const std::uint8_t* pixels, int width, int height, const std::uint8_t* dac768) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, indexed colour, deflate, no filter, no interlace
    put_chunk(out, "IHDR", header.data(), header.size());

    // All 256 entries, so the file is always 8 bits per pixel.
    std::array<std::uint8_t, 768> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = dac_to_8bit(dac768[i]);
    put_chunk(out, "PLTE", palette.data(), palette.size());

    // Each row goes in unfiltered: palette indices gain nothing from the differences.
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    const std::size_t h = height > 0 ? static_cast<std::size_t>(height) : 0;
    std::vector<std::uint8_t> raw;
    // One byte more than the width for each row's filter type: 320 x 200 takes 200 * 321 = 64200
    // bytes.
    raw.reserve(h * (w + 1));
    for (std::size_t y = 0; y < h; ++y) {
        // Filter type 0, none. PNG wants this byte before every row, even an unfiltered one.
        raw.push_back(0);
        raw.insert(raw.end(), pixels + y * w, pixels + (y + 1) * w);
    }
    const std::vector<std::uint8_t> z = zlib_compress(raw.data(), raw.size());
    put_chunk(out, "IDAT", z.data(), z.size());
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

bool write_indexed_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
                       const std::uint8_t* dac768, std::string* why) {
    const std::vector<std::uint8_t> png = encode_indexed_png(pixels, width, height, dac768);
    // The one writer of the player's files: a half picture is never left, a link is written
    // through, a pipe or a folder in the picture's place is refused.
    return os::replace_file(path, png.data(), png.size(), why);
}

bool write_frame_png(const std::string& path, const Frame& frame, std::string* why) {
    return write_indexed_png(path, frame.pixels.data(), pc::kScreenW, pc::kScreenH, frame.dac.data(), why);
}

}  // namespace host
