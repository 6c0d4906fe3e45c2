// The score tests' support: score files made byte by byte, a machine whose host types keys at
// set moments of emulated time, and a reader of the text on the screen.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "game/game.hpp"
#include "os/files.hpp"
#include "pc/pc.hpp"
#include "platform/multikey.hpp"
#include "scores/scores.hpp"
#include "support/fixture.hpp"
#include "well/board.hpp"

namespace scoretest {

using Bytes = std::vector<std::uint8_t>;

inline const Bytes kPrefix = {0x01, 0x00, 0x01, 0x09, 0x02, 0x00, 0x03, 0x00, 0x06, 0x00, 0x00, 0x01};

inline void put32(Bytes& b, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}
inline void put16(Bytes& b, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    b.push_back(static_cast<std::uint8_t>(u & 0xFF));
    b.push_back(static_cast<std::uint8_t>(u >> 8));
}

// One 32-byte record as the disk holds it; `name` is padded with blanks to nine characters.
inline Bytes record_bytes(const std::string& name, std::int32_t score, std::int16_t level) {
    Bytes b;
    for (std::size_t i = 0; i < 9; ++i) b.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ');
    b.push_back(0);
    put32(b, score);
    put16(b, level);
    for (int i = 0; i < 15; ++i) b.push_back(' ');
    b.push_back(0);
    return b;
}
inline Bytes default_record() { return record_bytes("", 10000, 0); }

struct Row {
    std::string name;
    std::int32_t score;
    std::int16_t level;
};

// A whole score file: signature, high score, the rows given, then default rows up to ten.
inline Bytes score_file(std::int32_t hiscore, const std::vector<Row>& rows = {}) {
    Bytes b = kPrefix;
    put32(b, hiscore);
    for (std::size_t i = 0; i < 10; ++i) {
        const Bytes r = i < rows.size() ? record_bytes(rows[i].name, rows[i].score, rows[i].level) : default_record();
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

// What the game has written to the machine's error stream since its boot, as a host shows it.
inline std::string machine_errors() {
    std::string out;
    for (const pc::TextSpan& e : pc::text_screen_errors()) out += pc::text_screen().substr(e.offset, e.size);
    return pc::cp437_to_utf8(out);
}

inline void write_file(const std::string& name, const Bytes& b) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    ASSERT_TRUE(f.good()) << name;
}
inline Bytes read_file(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
inline bool exists(const std::string& name) { return std::filesystem::exists(name); }

// The temporaries a save leaves in `folder` (none, once it has come through or given up).
inline std::vector<std::string> temporaries(const std::string& folder = ".") {
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string n = e.path().filename().string();
        // A link or a folder of such a name is nobody's temporary.
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0 && e.is_regular_file() && !e.is_symlink())
            left.push_back(n);
    }
    return left;
}

// While it lives, every write of a table fails as on a disk that takes nothing.
struct FullDisk {
    FullDisk() { os::set_write_fault(ENOSPC); }
    ~FullDisk() { os::set_write_fault(0); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

// Record i of a file image, decoded by hand.
inline std::string name_at(const Bytes& f, int i) {
    return std::string(reinterpret_cast<const char*>(f.data()) + 16 + 32 * i, 9);
}
inline std::int32_t score_at(const Bytes& f, int i) {
    const std::size_t at = 16 + 32 * static_cast<std::size_t>(i) + 10;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(f[at]) | (static_cast<std::uint32_t>(f[at + 1]) << 8) |
                                     (static_cast<std::uint32_t>(f[at + 2]) << 16) |
                                     (static_cast<std::uint32_t>(f[at + 3]) << 24));
}
inline std::int16_t level_at(const Bytes& f, int i) {
    const std::size_t at = 16 + 32 * static_cast<std::size_t>(i) + 14;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(f[at] | (f[at + 1] << 8)));
}

// ---- a host that acts at set moments of emulated time ---------------------------------------

class ScriptHost final : public pc::Host {
public:
    void at(std::uint64_t us, std::function<void(pc::Machine&)> act) {
        const auto pos = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(), us,
                                          [](std::uint64_t t, const Event& e) { return t < e.us; });
        events_.insert(pos, Event{us, std::move(act)});
    }
    void on_idle_poll(pc::Machine& m) override {
        while (next_ < events_.size() && m.now_us() >= events_[next_].us) events_[next_++].act(m);
    }
    void clear() {
        events_.clear();
        next_ = 0;
    }

private:
    struct Event {
        std::uint64_t us;
        std::function<void(pc::Machine&)> act;
    };
    std::vector<Event> events_;
    std::size_t next_ = 0;
};

// Glyph g of the test font lights its top row as the bits 1 g (bit 7 always, g in bits 5 to 0),
// so the text on the screen can be read back from one row of pixels per cell.
inline void install_test_font() {
    std::memset(pw::font, 0, sizeof pw::font);
    for (int g = 0; g < 64; ++g) pw::font[g][0] = static_cast<pw::uchar>(0x80 | g);
}

inline std::uint8_t px(int x, int y) { return pc::vram()[y * 320 + x]; }

// The n characters at (x, y) drawn in `colour`; '?' for a cell with no glyph of it.
inline std::string read_text(int x, int y, int n, std::uint8_t colour) {
    std::string s;
    for (int k = 0; k < n; ++k) {
        int bits = 0;
        for (int c = 0; c < 8; ++c)
            if (px(x + 8 * k + c, y) == colour) bits |= 1 << (7 - c);
        s += (bits & 0xC0) == 0x80 ? static_cast<char>(32 + (bits & 0x3F)) : '?';
    }
    return s;
}

inline constexpr std::uint8_t kBackground = 5;  // the picture under the table in these tests

// A machine in mode 13h with the test font, both handlers of the game in, a scratch folder
// current, and a host that types.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::boot(&host_, clock_);
        pw::reset_everything();
        pw::_setcon(0x13);
        std::memset(pc::vram(), kBackground, pc::kShownBytes);
        install_test_font();
        pw::openmkey();
    }
    void TearDown() override {
        pw::closemkey();
        // The host and clock die with the fixture: leave the machine on one of its own.
        pc::boot_for_test();
    }

    static std::uint64_t now() { return pc::machine().now_us(); }
    static std::int32_t ticks() { return pc::machine().ticks(); }

    // A key struck at `us` and let go 40 ms later, as fingers do.
    void key_at(std::uint64_t us, std::uint8_t scan, bool grey = false) {
        host_.at(us, [scan, grey](pc::Machine& m) {
            if (grey) m.push_key_byte(0xE0);
            m.push_key_byte(scan);
        });
        host_.at(us + 40000, [scan, grey](pc::Machine& m) {
            if (grey) m.push_key_byte(0xE0);
            m.push_key_byte(static_cast<std::uint8_t>(scan | 0x80));
        });
    }

    ScriptHost host_;
    pc::VirtualClock clock_;
    pwtest::TempDir dir_;
};

inline constexpr std::uint8_t kScanA = 0x1E, kScanB = 0x30, kScanC = 0x2E, kScanEnter = 0x1C,
                              kScanBackspace = 0x0E, kScanTab = 0x0F, kScanEsc = 0x01, kScanF1 = 0x3B,
                              kScanLeft = 0x4B, kScanSpace = 0x39;

}  // namespace scoretest
