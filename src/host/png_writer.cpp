#include "host/png_writer.hpp"

#include <png.h>

#include <array>
#include <cstring>

namespace host {

bool write_indexed_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
                       const std::uint8_t* dac768, std::string* why) {
    std::array<std::uint8_t, 768> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = dac_to_8bit(dac768[i]);

    // libpng's simplified writer keeps its error jumps inside itself, flushes and closes the file
    // and removes it again when anything went wrong, so a half-written picture is never left behind.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;  // all of them, so the file is always 8 bits per pixel
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, pixels, width, palette.data());
    if (ok == 0 && why != nullptr) *why = image.message;
    png_image_free(&image);
    return ok != 0;
}

bool write_frame_png(const std::string& path, const Frame& frame, std::string* why) {
    return write_indexed_png(path, frame.pixels.data(), pc::kScreenW, pc::kScreenH, frame.dac.data(), why);
}

}  // namespace host
