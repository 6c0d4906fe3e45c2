// The graphics tests' fixture: a fresh machine in mode 13h, a scratch folder, and helpers to
// look at video memory and to catch the program's ways out.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gfx/palette.hpp"
#include "gfx/primitives.hpp"
#include "pc/pc.hpp"
#include "support/fixture.hpp"
#include "pcx_files.hpp"

namespace gfxtest {

using pwfiles::Bytes;

class GfxTest : public pwtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        pw::_setcon(0x13);
        // Wild shapes are what some of these tests are about: clip them, never stop on them.
        was_checking_ = pw::set_offscreen_check(false);
    }
    void TearDown() override { pw::set_offscreen_check(was_checking_); }

    static std::uint8_t* vram() { return pc::vram(); }
    static std::uint8_t px(int x, int y) { return pc::vram()[y * 320 + x]; }
    static Bytes snapshot() { return Bytes(pc::vram(), pc::vram() + pc::kVideoBytes); }
    // Every byte of video memory a different, known value.
    static void pattern() {
        for (std::size_t i = 0; i < pc::kVideoBytes; ++i) pc::vram()[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 0xFF);
    }
    static void write(const std::string& name, const Bytes& b) { ASSERT_TRUE(pwfiles::write_file(name, b)); }

    pwtest::TempDir dir_;

private:
    bool was_checking_ = true;
};

// Runs `f` and returns the exit status it ended the program with, or nothing if it returned.
inline std::optional<int> exit_status(const std::function<void()>& f) {
    try {
        f();
    } catch (const pc::ExitProgram& e) {
        return e.status;
    }
    return std::nullopt;
}

// A buffer with guard bytes on both sides, to prove that nothing was written outside it.
template <std::size_t N, std::size_t Guard = 64>
struct Guarded {
    static constexpr std::uint8_t kGuard = 0xA5;
    std::array<std::uint8_t, Guard + N + Guard> raw;
    explicit Guarded(std::uint8_t fill = 0) {
        raw.fill(kGuard);
        std::memset(raw.data() + Guard, fill, N);
    }
    std::uint8_t* data() { return raw.data() + Guard; }
    std::uint8_t& operator[](std::size_t i) { return raw[Guard + i]; }
    bool guards_intact() const {
        for (std::size_t i = 0; i < Guard; ++i)
            if (raw[i] != kGuard || raw[Guard + N + i] != kGuard) return false;
        return true;
    }
};

}  // namespace gfxtest
