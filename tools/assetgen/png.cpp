/*
 * Expands a canvas of palette indices into an enlarged 24-bit RGB image in memory, then hands it
 * to libpng row by row. The image and its row pointers are built before the error jump is armed,
 * because a jump out of libpng must not skip the destructors of C++ objects.
 */
#include "png.hpp"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "formats.hpp"

namespace ag {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void write_png(const std::string& path, const Canvas& c, const Palette& p, int sx, int sy) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw std::runtime_error("libpng: no write struct");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng: no info struct");
    }
    const int w = c.w() * sx, h = c.h() * sy;
    std::vector<png_byte> rows(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division repeats each source pixel: with sx 5, output columns 0 to 4 read
            // canvas column 0.
            const Rgb e = p[c.get(x / sx, y / sy)];
            png_byte* d = &rows[(static_cast<std::size_t>(y) * w + x) * 3];
            d[0] = level8(e.r);
            d[1] = level8(e.g);
            d[2] = level8(e.b);
        }
    std::vector<png_bytep> ptrs(h);
    for (int y = 0; y < h; ++y) ptrs[y] = &rows[static_cast<std::size_t>(y) * w * 3];
    // An error in the libpng calls below returns here with a non-zero value. The libpng structures
    // are freed by hand, while unwinding releases the buffers and closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng: error writing " + path);
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace ag
