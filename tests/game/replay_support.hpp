// Running the real pipewell-replay program on a script, in a scratch copy of the run folder, and
// reading back what it left: the exit status, the text screen on its standard output, its PNG
// captures and "score.dat".
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace pwtest {

namespace fs = std::filesystem;

struct Capture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> index;      // palette indices, row by row
    std::vector<std::uint8_t> rgb;        // the PNG's palette, 3 bytes an entry
    bool ok = false;
    std::uint8_t at(int x, int y) const { return index[static_cast<std::size_t>(y * width + x)]; }
};

// An indexed 8-bit PNG read with libpng, without expanding it to colours.
inline Capture read_png(const fs::path& path) {
    Capture c;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return c;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return Capture{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
        c.width = static_cast<int>(png_get_image_width(png, info));
        c.height = static_cast<int>(png_get_image_height(png, info));
        c.index.resize(static_cast<std::size_t>(c.width * c.height));
        std::vector<png_bytep> rows(static_cast<std::size_t>(c.height));
        for (int y = 0; y < c.height; ++y) rows[static_cast<std::size_t>(y)] = &c.index[static_cast<std::size_t>(y * c.width)];
        png_read_image(png, rows.data());
        png_colorp pal = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &pal, &n) != 0) {
            for (int i = 0; i < n; ++i) {
                c.rgb.push_back(pal[i].red);
                c.rgb.push_back(pal[i].green);
                c.rgb.push_back(pal[i].blue);
            }
        }
        c.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return c;
}

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Run {
    int status = -1;
    std::string out, err;
};

// A scratch run folder: the data files of the build, and nothing else unless the test adds it.
class RunDir {
public:
    RunDir() {
        std::string tmpl = (fs::temp_directory_path() / "pipewell-replay-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
        for (const auto& e : fs::directory_iterator(PW_RUN_DIR)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".vor" || ext == ".bmp" || ext == ".pcc" || ext == ".dax"))
                fs::copy_file(e.path(), path_ / e.path().filename());
        }
    }
    ~RunDir() {
        std::error_code ec;
        if (std::getenv("PW_KEEP_RUNS") == nullptr) fs::remove_all(path_, ec);
    }
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

    // Runs pipewell-replay (the build's, or `program`) on `script` in this folder.
    Run replay(const std::string& script, const std::string& options = "", const std::string& program = PW_REPLAY) const {
        {
            std::ofstream(path_ / "script.txt") << script;
        }
        const std::string cmd = std::string("'") + program + "' --dir '" + path_.string() + "' " + options + " '" +
                                (path_ / "script.txt").string() + "' >'" + (path_ / "stdout.txt").string() + "' 2>'" +
                                (path_ / "stderr.txt").string() + "'";
        Run r;
        const int rc = std::system(cmd.c_str());
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
        r.out = slurp(path_ / "stdout.txt");
        r.err = slurp(path_ / "stderr.txt");
        return r;
    }
    Capture shot(const std::string& name) const { return read_png(path_ / name); }

private:
    fs::path path_;
};

// The farewell banner as the text screen ends with it: 56 newlines, then ten lines of 80
// characters (counted as characters of UTF-8, since one of them is a Greek beta).
inline bool ends_with_banner(const std::string& out) {
    const std::size_t start = out.rfind(std::string(56, '\n'));
    if (start == std::string::npos) return false;
    std::size_t pos = start + 56;
    while (pos < out.size() && out[pos] == '\n') ++pos;  // more blank lines before would be earlier text
    if (pos - start != 56) return false;
    for (int line = 0; line < 10; ++line) {
        const std::size_t nl = out.find('\n', pos);
        if (nl == std::string::npos) return false;
        std::size_t chars = 0;
        for (std::size_t i = pos; i < nl; ++i) chars += (static_cast<unsigned char>(out[i]) & 0xC0) != 0x80;
        if (chars != 80) return false;
        pos = nl + 1;
    }
    return pos == out.size();
}

}  // namespace pwtest
