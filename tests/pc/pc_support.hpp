// A fresh emulated PC on a virtual clock the test can move by hand, and a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <stdlib.h>

#include "pc/pc.hpp"
#include "../support/tempdir.hpp"

namespace pctest {

class PcTest : public ::testing::Test {
protected:
    void SetUp() override { boot(); }
    void boot(const pc::BootOptions& opt = {}, pc::Host* host = nullptr) {
        clock_ = pc::VirtualClock{};
        pc::boot(host, clock_, opt);
    }
    // Moves emulated time on without a poll point: whatever falls due waits for the next one.
    void pass_us(std::uint64_t us) { clock_.rest(us); }
    static std::uint16_t word(std::uint16_t off) { return pc::far_word{0x0000, off}.get(); }
    static void press(std::uint8_t scan, std::uint8_t ch = 0) { pc::machine().push_key_byte(scan, ch); }
    static void release(std::uint8_t scan) { pc::machine().push_key_byte(static_cast<std::uint8_t>(scan | 0x80)); }
    // Poll points until every queued key byte has gone in: the clock moves on only by the
    // keyboard's gap between two bytes.
    void deliver() {
        (void)pc::time();
        while (pc::machine().pending_key_bytes() > 0) {
            pass_us(pc::kKeyByteGapUs);
            (void)pc::time();
        }
    }

    pc::VirtualClock clock_;
};

using TempDir = pwtest::TempDir;

}  // namespace pctest
