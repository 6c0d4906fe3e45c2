// Running the programs as a user would, and reading back the indexed PNG files they write.
#pragma once
#include <png.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void write_file(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

inline std::string sh_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Run {
    int status = -1;
    std::string out, err;
};

#ifndef _WIN32
// Runs a shell command line with its output caught in files of `scratch`.
inline Run run(const std::string& cmd, const fs::path& scratch) {
    const fs::path out = scratch / "run.stdout", err = scratch / "run.stderr";
    const std::string full = cmd + " </dev/null >" + sh_quote(out.string()) + " 2>" + sh_quote(err.string());
    const int rc = std::system(full.c_str());
    Run r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}
#endif

struct Png {
    bool ok = false;
    std::vector<png_bytep> rows;      // the reader's own
    int width = 0, height = 0, bit_depth = 0, colour_type = -1;
    std::vector<std::uint8_t> index;  // row by row
    std::vector<std::uint8_t> rgb;    // the PLTE chunk
};

// Reads a PNG as it is stored, without expanding the palette. What the reader fills lives on the
// heap behind a pointer set before the error jump, so nothing the jump returns to is left
// indeterminate and no destructor is skipped.
inline Png read_png(const fs::path& path) {
    const auto holder = std::make_unique<Png>();
    Png& p = *holder;
    #ifdef _WIN32
    std::FILE* f = ::_wfopen(path.c_str(), L"rb");
#else
    std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
    if (f == nullptr) return p;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return Png{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    p.width = static_cast<int>(png_get_image_width(png, info));
    p.height = static_cast<int>(png_get_image_height(png, info));
    p.bit_depth = png_get_bit_depth(png, info);
    p.colour_type = png_get_color_type(png, info);
    if (p.colour_type == PNG_COLOR_TYPE_PALETTE && p.bit_depth == 8 && p.width > 0 && p.height > 0 &&
        p.width <= 4096 && p.height <= 4096) {
        p.index.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
        p.rows.resize(static_cast<std::size_t>(p.height));
        for (int y = 0; y < p.height; ++y) p.rows[static_cast<std::size_t>(y)] = &p.index[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width)];
        png_read_image(png, p.rows.data());
        png_colorp pal = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &pal, &n) != 0)
            for (int i = 0; i < n; ++i) p.rgb.insert(p.rgb.end(), {pal[i].red, pal[i].green, pal[i].blue});
        p.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    p.rows.clear();
    return std::move(p);
}

}  // namespace hosttest
