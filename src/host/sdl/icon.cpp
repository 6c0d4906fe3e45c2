#include "host/sdl/icon.hpp"

#include <SDL.h>
#include <png.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/paths.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

// Large enough to look sharp in a task bar, small enough to read at once.
constexpr const char* kIcon = "icons/hicolor/64x64/apps/pipewell.png";

// The icon beside the program (a build tree, a portable folder), then the installed one.
std::vector<fs::path> icon_places() {
    const pc::FileEnv env = pc::FileEnv::of_process();
    std::vector<fs::path> places;
    if (!env.program_dir.empty()) places.push_back(fs::path(env.program_dir) / kIcon);
    places.push_back(fs::path(pc::installed_data_folder(env)).parent_path() / kIcon);
    return places;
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
        if (!png_image_begin_read_from_file(&img, place.string().c_str())) continue;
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
