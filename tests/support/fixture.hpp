// Shared test support: a fresh emulated PC on the virtual clock, keys, ticks and a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <stdlib.h>

#include "game/game.hpp"
#include "pc/pc.hpp"
#include "tempdir.hpp"

namespace pwtest {

// A fresh machine (virtual clock, no host) and every game subsystem at its program-start state.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::boot_for_test();
        pw::reset_everything();
    }
};

// Queue a make (press) or break (release) byte; it is delivered at the next poll point.
inline void press(std::uint8_t scan, std::uint8_t ch = 0) { pc::machine().push_key_byte(scan, ch); }
inline void release(std::uint8_t scan) { pc::machine().push_key_byte(static_cast<std::uint8_t>(scan | 0x80)); }
// Poll until every queued byte has gone in; the keyboard sends one byte per poll point.
inline void deliver() {
    do {
        (void)pc::clock();
    } while (pc::machine().pending_key_bytes() > 0);
}

// Idle polls until the BIOS tick count has moved on by n ticks.
inline void advance_ticks(std::int32_t n) {
    const std::int32_t target = pc::clock() + n;
    while (pc::clock() < target) {
    }
}

}  // namespace pwtest
