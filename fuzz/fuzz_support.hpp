// What every fuzz target needs: a machine of its own, a scratch folder to put the input in as a
// data file (the game's readers read files by name; the folder is not made current, so that
// libFuzzer's own relative paths keep working), and a check that video memory past the shown
// screen was left alone.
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
    std::filesystem::remove_all(scratch(), ec);
}

// Once per process: a private folder, removed again at exit.
inline void init() {
    // In memory where the system has it: rewriting a file on disk for every input is slow.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "pipewell-fuzz-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    scratch() = tmpl;
    std::atexit(remove_scratch);
    pw::set_offscreen_check(false);
}

// The full name of a data file in the scratch folder.
inline std::string path(const char* name) { return (scratch() / name).string(); }

// Runs `f` with the scratch folder current, for the readers whose file names are fixed.
template <typename F>
void in_scratch(F&& f) {
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(scratch());
    f();
    std::filesystem::current_path(was);
}

inline void write_input(const char* name, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path(name).c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

// The bytes after the shown screen, marked so that a write there is seen.
inline void mark_spare() {
    for (std::size_t i = pc::kShownBytes; i < pc::kVideoBytes; ++i) pc::vram()[i] = static_cast<std::uint8_t>(i * 13);
}

// A fresh machine in the graphics mode, with the spare bytes marked.
inline void fresh_machine() {
    pc::boot_for_test();
    pc::bios_set_mode(0x13);
    mark_spare();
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
