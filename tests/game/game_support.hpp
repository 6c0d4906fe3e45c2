// Support for the game-flow tests: the data files of the build, a host that watches every idle
// poll, the text drawn in the font read back off the screen, and whole programs run in-process.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "gfx/resources.hpp"
#include "pc/pc.hpp"

namespace pwtest {

// Copies the data files that the build made (not the programs, not "score.dat") into `to`.
inline void copy_run_files(const std::filesystem::path& to, const std::vector<std::string>& skip = {}) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(PW_RUN_DIR)) {
        if (!e.is_regular_file()) continue;
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (ext != ".vor" && ext != ".bmp" && ext != ".pcc" && ext != ".dax") continue;
        bool skipped = false;
        for (const auto& s : skip) skipped = skipped || s == name;
        if (!skipped) fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing);
    }
}

// A host that hands every idle poll to a function of the test.
class WatchHost final : public pc::Host {
public:
    std::function<void(pc::Machine&)> poll;
    void on_idle_poll(pc::Machine& m) override {
        if (poll) poll(m);
    }
};

// Boots the machine afresh on `clock` with `host` and every subsystem at its start.
inline void boot_with(pc::Host& host, pc::Clock& clock, std::int64_t start_time = 0) {
    pc::BootOptions opt;
    opt.start_time = start_time;
    pc::boot(&host, clock, opt);
    pw::reset_everything();
}

// pw::main run to its end; the exit status as the process would report it.
inline int run_program() {
    try {
        return pw::main();
    } catch (const pc::ExitProgram& e) {
        return e.status;
    }
}

inline std::uint8_t pixel(int x, int y) { return pc::vram()[y * 320 + x]; }

// The text drawn at (x, y) in colour `colour`, n cells long, read back through the font: a cell
// reads as the glyph whose set bits are exactly the pixels of that colour; '?' when none is.
inline std::string read_text(int x, int y, int n, std::uint8_t colour) {
    std::string s;
    for (int k = 0; k < n; ++k) {
        char found = '?';
        for (int g = 0; g < 64 && found == '?'; ++g) {
            bool same = true;
            for (int r = 0; r < 8 && same; ++r) {
                for (int c = 0; c < 8 && same; ++c) {
                    const bool set = (pw::font[g][r] >> (7 - c)) & 1;
                    same = set == (pixel(x + 8 * k + c, y + r) == colour);
                }
            }
            if (same) found = static_cast<char>(32 + g);
        }
        s += found;
    }
    return s;
}

}  // namespace pwtest
