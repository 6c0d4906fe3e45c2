// The one palette every picture of the game is painted in, and the names of its entries.
#pragma once
#include <array>
#include <cstdint>

namespace ag {

struct Rgb {
    std::uint8_t r, g, b;  // 6-bit levels, 0 to 63
};
using Palette = std::array<Rgb, 256>;

namespace pal {
// Entries the game itself gives a meaning to.
inline constexpr std::uint8_t kBlack = 0;       // also the see-through colour of laid-over pictures
inline constexpr std::uint8_t kWell = 1;        // the empty well: black, as the red flash leaves it
inline constexpr std::uint8_t kWater = 2;       // 2..7, rotated: the water shimmers
inline constexpr int kWaterCount = 6;
inline constexpr std::uint8_t kRamp = 8;        // 8..27, rebuilt in one hue per level and rotated
inline constexpr int kRampCount = 20;
inline constexpr std::uint8_t kRowTop = 64;     // high-score table, row 0 background
inline constexpr std::uint8_t kCredit = 100;    // intermission credit lines
inline constexpr std::uint8_t kTableText = 103; // high-score counter and table text
inline constexpr std::uint8_t kRowOther = 176;  // high-score table, rows 1 to 9 background
inline constexpr std::uint8_t kWhite = 255;

// Our own ranges, darkest first.
inline constexpr std::uint8_t kGrey = 28;       // 20 neutral greys
inline constexpr int kGreyCount = 20;
inline constexpr std::uint8_t kSteel = 48;      // 16 blue-grey steel tones
inline constexpr std::uint8_t kCopper = 65;     // 16 copper tones
inline constexpr std::uint8_t kBrass = 81;      // 16 brass tones
inline constexpr int kMetalCount = 16;
inline constexpr std::uint8_t kCellBg = 97;     // a cell that holds a piece
inline constexpr std::uint8_t kCellLight = 98;
inline constexpr std::uint8_t kCellDark = 99;
// The inside of an empty pipe: an entry of its own, which nothing else is painted in and the
// game never changes, lighter than the black well so an empty pipe reads as a tube.
inline constexpr std::uint8_t kInside = 101;
inline constexpr std::uint8_t kRed = 104;       // 16 reds
inline constexpr std::uint8_t kYellow = 120;    // 16 hazard yellows
inline constexpr std::uint8_t kGlass = 136;     // 16 pale cyans: glass, foam, spray
inline constexpr std::uint8_t kPanel = 152;     // 24 dark blues for panels and displays
inline constexpr int kPanelCount = 24;
inline constexpr std::uint8_t kGreen = 177;     // 15 lamp greens
inline constexpr int kGreenCount = 15;

constexpr std::uint8_t water(int i) { return static_cast<std::uint8_t>(kWater + ((i % 6) + 6) % 6); }
constexpr std::uint8_t ramp(int i) { return static_cast<std::uint8_t>(kRamp + ((i % 20) + 20) % 20); }
constexpr std::uint8_t clampi(int base, int count, int i) {
    return static_cast<std::uint8_t>(base + (i < 0 ? 0 : i >= count ? count - 1 : i));
}
constexpr std::uint8_t grey(int i) { return clampi(kGrey, kGreyCount, i); }
constexpr std::uint8_t steel(int i) { return clampi(kSteel, kMetalCount, i); }
constexpr std::uint8_t copper(int i) { return clampi(kCopper, kMetalCount, i); }
constexpr std::uint8_t brass(int i) { return clampi(kBrass, kMetalCount, i); }
constexpr std::uint8_t red(int i) { return clampi(kRed, 16, i); }
constexpr std::uint8_t yellow(int i) { return clampi(kYellow, 16, i); }
constexpr std::uint8_t glass(int i) { return clampi(kGlass, 16, i); }
constexpr std::uint8_t panel(int i) { return clampi(kPanel, kPanelCount, i); }
constexpr std::uint8_t green(int i) { return clampi(kGreen, kGreenCount, i); }
}  // namespace pal

// The levels of the background ramp the game builds in one channel (45 down to 35 and back).
int ramp_level(int i);

// The palette as the palette file holds it. The ramp is stored in green, the hue of the
// intermission screen, so pictures shown before the first ramp is built look the same.
Palette game_palette();

// The palette as the game shows it on a level: the ramp rebuilt in `channel` (0 red, 1 green,
// 2 blue), rotated `ramp_turns` ticks and the water `water_turns` steps.
Palette level_palette(int channel, int ramp_turns = 0, int water_turns = 0);

}  // namespace ag
