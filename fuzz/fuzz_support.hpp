// What every fuzz target needs: a machine of its own, a scratch folder to put the input in as a
// data file (the game's readers read files by name), and a check that video memory past the
// shown screen was left alone.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/primitives.hpp"
#include "pc/pc.hpp"

namespace pwfuzz {

inline std::filesystem::path& scratch() {
    static std::filesystem::path p;
    return p;
}

inline void remove_scratch() {
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(scratch(), ec);
}

// Once per process: a private folder made current, removed again at exit.
inline void init() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pipewell-fuzz-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    scratch() = tmpl;
    std::filesystem::current_path(scratch());
    std::atexit(remove_scratch);
    pw::set_offscreen_check(false);
}

inline void write_input(const char* name, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

// A fresh machine in the graphics mode, with the bytes after the shown screen marked.
inline void fresh_machine() {
    pc::boot_for_test();
    pc::bios_set_mode(0x13);
    for (std::size_t i = pc::kShownBytes; i < pc::kVideoBytes; ++i) pc::vram()[i] = static_cast<std::uint8_t>(i * 13);
}

inline void expect_spare_untouched() {
    for (std::size_t i = pc::kShownBytes; i < pc::kVideoBytes; ++i)
        if (pc::vram()[i] != static_cast<std::uint8_t>(i * 13)) std::abort();
}

// Runs a reader that may end the program through one of its ways out.
template <typename F>
void run(F&& f) {
    try {
        f();
    } catch (const pc::ExitProgram&) {
    }
}

}  // namespace pwfuzz
