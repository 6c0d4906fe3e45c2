// assetgen OUTDIR [--preview DIR] [--icons DIR] [--maskable DIR]: writes every data file of the
// game into OUTDIR and, on request, PNG pictures of them into DIR, the desktop icons into an icon
// theme folder and the page's maskable icons into a folder of their own. The same bytes on every run.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets.hpp"
#include "icons.hpp"
#include "preview.hpp"

int main(int argc, char** argv) {
    std::string out, preview, icons, maskable;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--preview" && i + 1 < argc) preview = argv[++i];
        else if (a == "--icons" && i + 1 < argc) icons = argv[++i];
        else if (a == "--maskable" && i + 1 < argc) maskable = argv[++i];
        else if (out.empty() && !a.empty() && a[0] != '-') out = a;
        else {
            std::fprintf(stderr, "usage: assetgen OUTDIR [--preview DIR] [--icons DIR] [--maskable DIR]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: assetgen OUTDIR [--preview DIR] [--icons DIR] [--maskable DIR]\n");
        return 2;
    }
    try {
        std::filesystem::create_directories(out);
        for (const ag::DataFile& f : ag::build_data_files()) {
            const std::filesystem::path path = std::filesystem::path(out) / f.name;
            std::ofstream o(path, std::ios::binary | std::ios::trunc);
            o.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
            o.close();
            if (!o) {
                std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
                return 1;
            }
        }
        if (!preview.empty()) {
            std::filesystem::create_directories(preview);
            ag::write_previews(preview);
        }
        if (!icons.empty()) ag::write_icons(icons);
        if (!maskable.empty()) ag::write_maskable_icons(maskable);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
