#include "host/sdl/icon.hpp"

#include <SDL.h>
#include <png.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/paths.hpp"
#include "os/process.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

// The installed icon theme as seen from the program's folder, set by the build.
#ifndef PW_ICONS_FROM_BIN
#define PW_ICONS_FROM_BIN "../share/icons"
#endif
#ifndef PW_ICONS_INSTALLED
#define PW_ICONS_INSTALLED "/usr/local/share/icons"
#endif

// Large enough to look sharp in a task bar, small enough to read at once.
constexpr const char* kIcon = "hicolor/64x64/apps/pipewell.png";

// The icon beside the program (a build tree, a portable folder), then the installed one.
std::vector<fs::path> icon_places() {
    const std::string dir = pc::FileEnv::of_process().program_dir;
    if (dir.empty()) return {fs::path(PW_ICONS_INSTALLED) / kIcon};
    return {os::path_of(dir) / "icons" / kIcon, os::path_of(dir) / PW_ICONS_FROM_BIN / kIcon};
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

}  // namespace

void set_window_icon(SDL_Window* window) {
    if (window == nullptr) return;
    for (const fs::path& place : icon_places()) {
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&img, os::utf8_of(place).c_str())) continue;
        // Pictures the size of a wallpaper are not icons: a damaged or foreign file is skipped.
        if (img.width == 0 || img.height == 0 || img.width > 1024 || img.height > 1024) {
            png_image_free(&img);
            continue;
        }
        img.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(img));
        if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) {
            png_image_free(&img);
            continue;
        }
        const int w = static_cast<int>(img.width), h = static_cast<int>(img.height);
        std::unique_ptr<SDL_Surface, SurfaceFree> s(
            SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32));
        if (!s) return;
        SDL_SetWindowIcon(window, s.get());  // SDL keeps its own copy
        return;
    }
}

}  // namespace host
