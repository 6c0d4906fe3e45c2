// Writes the starting corpus of every fuzz target: small, valid files of each format and a few
// damaged ones, made in code.
// usage: pw_fuzz_seeds DIR   (writes DIR/fuzz_pcx_screen/..., DIR/fuzz_pcx_record/..., ...)
#include <cstdio>
#include <filesystem>
#include <string>

#include "gfx/pcx_files.hpp"

namespace fs = std::filesystem;
using pwfiles::Bytes;

namespace {

int g_failures = 0;

void seed(const fs::path& dir, const std::string& name, const Bytes& b) {
    fs::create_directories(dir);
    if (!pwfiles::write_file((dir / name).string(), b)) ++g_failures;
}

Bytes cut(Bytes b, std::size_t n) {
    b.resize(std::min(n, b.size()));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];

    const Bytes screen = pwfiles::pcx_file(pwfiles::rle(pwfiles::screen_picture()), 0, 0, 319, 199);
    Bytes small_pixels(360);
    for (std::size_t i = 0; i < small_pixels.size(); ++i) small_pixels[i] = static_cast<std::uint8_t>(i % 7 == 0 ? 0 : 0xB0 + i % 30);
    const Bytes tile = pwfiles::pcx_file(pwfiles::rle(small_pixels), 0, 0, 19, 17);
    const Bytes runs = pwfiles::pcx_file({0xC3, 0x07, 0xC1, 0xC5, 0x3F, 0xC0, 0x09, 0xC5, 0x00, 0xC4}, 0, 0, 19, 17);

    // Bodies at the reader's limit of 65,535 bytes and one past it, so that the fuzzer starts
    // from both sides of the limit (its inputs may grow to the largest seed and a little more).
    Bytes long_body(65535);
    for (std::size_t i = 0; i < long_body.size(); ++i) long_body[i] = static_cast<std::uint8_t>(i % 0xBF);
    const Bytes at_limit = pwfiles::pcx_file(long_body, 0, 0, 319, 199);
    long_body.push_back(0x10);
    const Bytes past_limit = pwfiles::pcx_file(long_body, 0, 0, 319, 199);

    for (const char* t : {"fuzz_pcx_screen", "fuzz_pcx_record"}) {
        const fs::path d = root / t;
        seed(d, "body-at-limit.pcx", at_limit);
        seed(d, "body-past-limit.pcx", past_limit);
        seed(d, "screen.pcx", screen);
        seed(d, "tile.pcx", tile);
        seed(d, "runs.pcx", runs);
        seed(d, "short.pcx", cut(tile, 900));
        seed(d, "header.pcx", cut(tile, 12));
    }

    const fs::path dax = root / "fuzz_palette";
    seed(dax, "full.dax", pwfiles::dax_file());
    seed(dax, "short.dax", pwfiles::dax_file(100));
    seed(dax, "header.dax", Bytes(32, 0));

    const fs::path bank = root / "fuzz_bank";
    seed(bank, "item.bmp", pwfiles::bank_file(48, 364, 20, 18));
    seed(bank, "end.bmp", pwfiles::bank_file(6, 1084, 40, 27));
    seed(bank, "water.bmp", pwfiles::bank_file(3, 1444, 38, 38));
    seed(bank, "number.bmp", pwfiles::bank_file(3, 6484, 80, 81));
    seed(bank, "lying.bmp", pwfiles::bank_file(3, 1084, 41, 27));
    seed(bank, "cut.bmp", cut(pwfiles::bank_file(3, 1444, 38, 38), 2000));
    return g_failures == 0 ? 0 : 1;
}
