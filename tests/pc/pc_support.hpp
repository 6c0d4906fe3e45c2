// A fresh emulated PC on a virtual clock the test can move by hand, and a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <stdlib.h>

#include "pc/pc.hpp"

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
    // Poll points that do not move the clock, until every queued key byte has gone in (the
    // keyboard sends one byte per poll point).
    static void deliver() {
        do {
            (void)pc::time();
        } while (pc::machine().pending_key_bytes() > 0);
    }

    pc::VirtualClock clock_;
};

class TempDir {
public:
    TempDir() {
        old_ = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "pipewell-pc-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
private:
    std::filesystem::path old_, path_;
};

}  // namespace pctest
