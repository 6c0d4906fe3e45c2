// Support for the well's tests: recognisable piece tiles and glyphs drawn in code, a well painted
// in its background colour, boards built cell by cell, and the screen read back.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "gfx/primitives.hpp"
#include "gfx/resources.hpp"
#include "pc/pc.hpp"
#include "platform/multikey.hpp"
#include "support/fixture.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace welltest {

using pw::schar;
using pw::sint;
using pw::slong;
using pw::uchar;

// The shapes of the pieces as the catalogue gives them, kept apart from the game's own tables.
enum : unsigned { L = 1, R = 2, B = 4, T = 8 };
inline constexpr unsigned kShape[16] = {L | R, B | T, B | L, L | T, T | R, R | B, B | L, L | T,
                                        T | R, R | B, L | R | T, B | R | T, L | R | B, B | L | T,
                                        L | R | B | T, L | R | B | T};
inline bool opens(int kind, unsigned side) { return (kShape[kind] & side) != 0; }
inline uchar code_of(int kind) { return static_cast<uchar>(kind + 1); }

// Tile pixels: kind k is 30 + 8k + (x + y) mod 8, so every pixel tells the kind it belongs to;
// the dead-cell tile is 200 + (x * y) mod 16. None of them is a water colour or the background.
inline uchar tile_pixel(int kind, int px, int py) { return static_cast<uchar>(30 + 8 * kind + (px + py) % 8); }
inline uchar out_pixel(int px, int py) { return static_cast<uchar>(200 + (px * py) % 16); }
inline constexpr uchar kWellColour = 1;
inline constexpr uchar kOutside = 250;  // everything outside the well

inline std::uint8_t* vram() { return pc::vram(); }
inline uchar pixel(int px, int py) { return pc::vram()[py * 320 + px]; }
inline void put(int px, int py, uchar v) { pc::vram()[py * 320 + px] = v; }

inline void make_tiles() {
    for (int set = 0; set < 3; ++set) {
        for (int k = 0; k < 16; ++k) {
            uchar* rec = pw::block[set][k];
            pw::set_record_size(rec, 20, 18);
            for (int py = 0; py < 18; ++py)
                for (int px = 0; px < 20; ++px) rec[4 + py * 20 + px] = tile_pixel(k, px, py);
        }
    }
    pw::set_record_size(pw::out, 20, 18);
    for (int py = 0; py < 18; ++py)
        for (int px = 0; px < 20; ++px) pw::out[4 + py * 20 + px] = out_pixel(px, py);
}

// Every glyph a different pattern with its corner pixels set.
inline void make_font() {
    for (int g = 0; g < 64; ++g)
        for (int r = 0; r < 8; ++r) pw::font[g][r] = static_cast<uchar>(((g * 37 + r * 71 + 11) & 0x7E) | 0x81);
}

// The screen of play as far as the well cares: outside colour everywhere, the well in colour 1.
inline void paint_screen() {
    std::memset(pc::vram(), kOutside, 64000);
    for (int py = 0; py < 200; ++py) std::memset(pc::vram() + py * 320 + 100, kWellColour, 140);
}

inline bool tile_at(int kind, int left, int top) {
    for (int py = 0; py < 18; ++py)
        for (int px = 0; px < 20; ++px)
            if (pixel(left + px, top + py) != tile_pixel(kind, px, py)) return false;
    return true;
}
inline bool out_at(int left, int top) {
    for (int py = 0; py < 18; ++py)
        for (int px = 0; px < 20; ++px)
            if (pixel(left + px, top + py) != out_pixel(px, py)) return false;
    return true;
}
inline bool area_is(int x1, int y1, int x2, int y2, uchar v) {
    for (int py = y1; py <= y2; ++py)
        for (int px = x1; px <= x2; ++px)
            if (pixel(px, py) != v) return false;
    return true;
}
// The kind whose tile covers the cell at (left, top), -1 for none.
inline int kind_at(int left, int top) {
    for (int k = 0; k < 16; ++k)
        if (tile_at(k, left, top)) return k;
    return -1;
}

inline std::vector<uchar> snapshot() { return {pc::vram(), pc::vram() + 64000}; }

// Empty well columns, the two walls, every column height 0.
inline void clear_board() {
    std::memset(pw::board, 0, sizeof pw::board);
    for (int r = 0; r < 9; ++r) pw::board[0][r] = pw::board[8][r] = pw::kWall;
    std::memset(pw::brdhigh, 0, sizeof pw::brdhigh);
    pw::high = 0;
}

// Column c from the bottom up, drawn in place for the current `surface`; `high` follows.
inline void column(int c, std::initializer_list<int> codes) {
    int r = 0;
    for (int code : codes) {
        pw::board[c + 1][r] = static_cast<uchar>(code);
        const int left = 100 + 20 * c, top = pw::surface - 18 * (r + 1);
        if (code >= 1 && code <= 16) pw::_putimage(static_cast<sint>(left), static_cast<sint>(top), pw::block[0][code - 1], pw::kOpCopy);
        if (code == pw::kMarker) pw::_putimage(static_cast<sint>(left), static_cast<sint>(top), pw::out, pw::kOpCopy);
        ++r;
    }
    pw::brdhigh[c] = static_cast<uchar>(r);
    pw::high = std::max<sint>(pw::high, static_cast<sint>(r));
}

// Puts a piece of `kind` one fall step above its landing in well column c and takes that step.
inline sint land(int kind, int c, bool dropped = false) {
    pw::blnum = static_cast<sint>(kind);
    pw::x = static_cast<sint>(c);
    pw::y = static_cast<sint>(pw::surface - 18 * (pw::brdhigh[c] + 1) - 1);
    pw::dn = dropped ? 1 : 0;
    pw::_putimage(static_cast<sint>(100 + 20 * c), pw::y, pw::block[0][kind], pw::kOpCopy);
    return pw::down(1);
}

inline void set_key(uchar scan, bool down) { pw::scancode[scan] = down ? 255 : 0; }

// A sprite bank of spill frames, 40 x 36 each: frame k puts colour 100 + k where (x + y) mod 18
// is k in the top 30 rows and leaves the rest see-through. `frames` may be short of 18; a frame
// can be given a header that claims more than its record holds.
inline void write_water_bank(int frames = 18, int lying_frame = -1) {
    std::vector<uchar> bytes(32, 0xEE);
    for (int k = 0; k < frames; ++k) {
        std::vector<uchar> rec(1444, 0);
        const int w = k == lying_frame ? 100 : 40, h = k == lying_frame ? 100 : 36;
        rec[0] = static_cast<uchar>(w);
        rec[2] = static_cast<uchar>(h);
        for (int py = 0; py < 30; ++py)
            for (int px = 0; px < 40; ++px)
                if ((px + py) % 18 == k) rec[4 + py * 40 + px] = static_cast<uchar>(100 + k);
        bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
    std::ofstream("water.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What a full run of the spill leaves at (left, top), given what lay there before.
inline bool spill_at(int left, int top, const std::vector<uchar>& before, int frames = 18) {
    for (int py = 0; py < 36; ++py)
        for (int px = 0; px < 40; ++px) {
            const int sx = left + px, sy = top + py;
            if (sx < 0 || sx >= 320 || sy < 0 || sy >= 200) continue;
            const int k = (px + py) % 18;
            const uchar want = (py < 30 && k < frames) ? static_cast<uchar>(100 + k) : before[sy * 320 + sx];
            if (pixel(sx, sy) != want) return false;
        }
    return true;
}

// The machine, the well's statics, tiles, font, a painted screen and an empty board at surface 170.
// On a freshly booted machine: every subsystem reset, mode 13h, the test tiles and font, the
// painted screen, an empty board with its walls, the floor line at 170 and the slowest fall.
inline void ready_well(sint wppl) {
    pw::reset_everything();
    pc::bios_set_mode(0x13);
    make_tiles();
    make_font();
    paint_screen();
    clear_board();
    pw::surface = 170;
    pw::wppl = wppl;
    pw::dnvel(1);
}

class WellTest : public pwtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        reset_machine();
    }
    static void reset_machine() {
        pc::boot_for_test();
        ready_well(0);
    }
};

}  // namespace welltest
