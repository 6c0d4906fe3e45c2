#include "icons.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "formats.hpp"
#include "palette.hpp"
#include "pieces.hpp"

namespace ag {
namespace {

// The ring: opening right and down, left and down / right and up, left and up.
constexpr int kRing[2][2] = {{5, 2}, {4, 3}};
constexpr int kSide = 48;          // the picture is square
constexpr int kCorner = 7;         // radius of the plate's rounded corners
constexpr int kPiecesX = (kSide - 2 * kTileW) / 2, kPiecesY = (kSide - 2 * kTileH) / 2;

bool on_plate(int x, int y) {
    // distance from the nearest corner's centre, for the pixels in the corner squares only
    const double cx = std::clamp(x + 0.5, double(kCorner), double(kSide - kCorner));
    const double cy = std::clamp(y + 0.5, double(kCorner), double(kSide - kCorner));
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= kCorner;
}

}  // namespace

Canvas icon_picture() {
    Canvas c(kSide, kSide, pal::kBlack);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (!on_plate(x, y)) continue;
            // the well's colour, a steel rim around it
            const bool rim = !on_plate(x - 2, y) || !on_plate(x + 2, y) || !on_plate(x, y - 2) || !on_plate(x, y + 2);
            c.set(x, y, rim ? pal::steel(y < kSide / 2 ? 12 : 5) : pal::kWell);
        }
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col) {
            const int kind = kRing[r][col];
            Canvas t = piece_tile(kind);
            // full of water, as after the last fill of a closed network
            for (int y = 0; y < kTileH; ++y)
                for (int x = 0; x < kTileW; ++x)
                    if (in_channel(kind, x, y)) t.set(x, y, pal::water((x / 3 + y / 2 + col * 2 + r) % pal::kWaterCount));
            c.blit(t, kPiecesX + col * kTileW, kPiecesY + r * kTileH);
        }
    return c;
}

namespace {

// The picture at `size` by `size` pixels. Each pixel averages 8 by 8 looks at the picture: sharp
// where it is enlarged, smooth where it is made smaller. Colour is weighted by coverage so the
// see-through edge does not darken.
std::vector<std::uint8_t> rgba_of(const Canvas& pic, int size) {
    if (size <= 0) throw std::invalid_argument("icon size");
    const Palette p = game_palette();
    constexpr int kLooks = 8;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < kLooks; ++j)
                for (int i = 0; i < kLooks; ++i) {
                    const int sx = static_cast<int>((x + (i + 0.5) / kLooks) * pic.w() / size);
                    const int sy = static_cast<int>((y + (j + 0.5) / kLooks) * pic.h() / size);
                    const std::uint8_t v = pic.get(sx, sy);
                    if (v == pal::kBlack) continue;
                    r += level8(p[v].r);
                    g += level8(p[v].g);
                    b += level8(p[v].b);
                    a += 1;
                }
            std::uint8_t* d = &out[(static_cast<std::size_t>(y) * size + x) * 4];
            if (a > 0) {
                d[0] = static_cast<std::uint8_t>(std::lround(r / a));
                d[1] = static_cast<std::uint8_t>(std::lround(g / a));
                d[2] = static_cast<std::uint8_t>(std::lround(b / a));
            }
            d[3] = static_cast<std::uint8_t>(std::lround(255.0 * a / (kLooks * kLooks)));
        }
    return out;
}

void write_png(const std::filesystem::path& path, int size, const std::vector<std::uint8_t>& px) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(size);
    img.height = static_cast<png_uint_32>(size);
    img.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&img, path.string().c_str(), 0, px.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path.string() + ": " + img.message);
}

}  // namespace

std::vector<std::uint8_t> icon_rgba(int size) { return rgba_of(icon_picture(), size); }

Canvas maskable_picture() {
    // The ring takes half the side, so that its corners stay well inside the round mask (a
    // circle of 80 % of the side) while the well's colour fills every shape a launcher cuts.
    constexpr int kFull = 4 * kTileW;
    Canvas c(kFull, kFull, pal::kWell);
    const Canvas ring = icon_picture();
    for (int y = kPiecesY; y < kPiecesY + 2 * kTileH; ++y)
        for (int x = kPiecesX; x < kPiecesX + 2 * kTileW; ++x) {
            const std::uint8_t v = ring.get(x, y);
            c.set(x - kPiecesX + kTileW, y - kPiecesY + (kFull - 2 * kTileH) / 2, v == pal::kBlack ? pal::kWell : v);
        }
    return c;
}

std::vector<std::uint8_t> maskable_rgba(int size) { return rgba_of(maskable_picture(), size); }

void write_icons(const std::string& out) {
    for (int size : kIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(out) / name / "apps";
        std::filesystem::create_directories(dir);
        write_png(dir / "pipewell.png", size, icon_rgba(size));
    }
}

void write_maskable_icons(const std::string& out) {
    std::filesystem::create_directories(out);
    for (int size : kMaskableSizes)
        write_png(std::filesystem::path(out) / ("pipewell-maskable-" + std::to_string(size) + ".png"), size, maskable_rgba(size));
}

}  // namespace ag
