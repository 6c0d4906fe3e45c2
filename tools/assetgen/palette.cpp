/*
 * Builds the 256-entry colour table in 6-bit levels. game_palette() sets single entries by hand,
 * computes the water and the ramp, and fills the other ranges by blending key colours.
 * level_palette() starts from that table and replaces just the ramp and water, so a change to any
 * other colour reaches both.
 */
#include "palette.hpp"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace ag {
namespace {

// Kept as doubles so that blending rounds once, in level().
struct Key {
    double r, g, b;
};

std::uint8_t level(double v) {
    const long l = std::lround(v);
    return static_cast<std::uint8_t>(l < 0 ? 0 : l > 63 ? 63 : l);
}

// Fills `count` entries from `first` with a smooth run through the key colours.
void gradient(Palette& p, int first, int count, std::initializer_list<Key> keys) {
    const std::vector<Key> k(keys);
    for (int i = 0; i < count; ++i) {
        // The whole part of t picks a key and the fraction blends towards the next. For 20 greys
        // from three keys, entry 5 has t = 0.53 and level 17. A single entry takes the first key,
        // which avoids dividing by zero.
        const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1) * (k.size() - 1);
        const std::size_t a = static_cast<std::size_t>(t);
        // The last entry lands exactly on the last key, which has no successor to blend with.
        const std::size_t b = a + 1 < k.size() ? a + 1 : a;
        const double f = t - a;
        p[first + i] = {level(k[a].r + (k[b].r - k[a].r) * f), level(k[a].g + (k[b].g - k[a].g) * f),
                        level(k[a].b + (k[b].b - k[a].b) * f)};
    }
}

}  // namespace

int ramp_level(int i) {
    // The second % brings negative positions into range: -1 becomes 19 and gives 44, one step
    // before the 45 at position 0.
    i = ((i % 20) + 20) % 20;
    return i <= 10 ? 45 - i : 35 + (i - 10);
}

Palette game_palette() {
    // Entries not assigned below, such as 102 and 192 to 254, stay black.
    Palette p{};
    p[pal::kBlack] = {0, 0, 0};
    // black: the red flash of a rejected piece fades the well back to black, whatever it was
    p[pal::kWell] = {0, 0, 0};
    // Six blues round a small circle of brightness and tint, so that neighbours differ a little
    // and the rotation reads as moving water, not as blinking.
    for (int i = 0; i < pal::kWaterCount; ++i) {
        // Entry 0 is the brightest at 15, 38, 61 and entry 3, half a turn on, the darkest at 3,
        // 20, 43.
        const double a = 2.0 * std::numbers::pi * i / pal::kWaterCount;
        p[pal::kWater + i] = {level(9 + 6 * std::cos(a)), level(29 + 9 * std::cos(a) + 5 * std::sin(a)),
                              level(52 + 9 * std::cos(a) - 2 * std::sin(a))};
    }
    for (int i = 0; i < pal::kRampCount; ++i) p[pal::kRamp + i] = {0, static_cast<std::uint8_t>(ramp_level(i)), 0};

    // Each run goes from dark to light, so a higher index into its range is a lighter tone.
    gradient(p, pal::kGrey, pal::kGreyCount, {{3, 3, 3}, {30, 30, 30}, {60, 60, 60}});
    gradient(p, pal::kSteel, pal::kMetalCount,
             {{4, 5, 7}, {14, 17, 21}, {26, 30, 35}, {40, 44, 49}, {54, 57, 61}, {63, 63, 63}});
    gradient(p, pal::kCopper, pal::kMetalCount,
             {{8, 3, 1}, {22, 8, 3}, {38, 16, 7}, {52, 27, 13}, {60, 41, 26}, {63, 56, 44}});
    gradient(p, pal::kBrass, pal::kMetalCount,
             {{8, 6, 1}, {22, 16, 4}, {37, 28, 8}, {50, 41, 14}, {59, 53, 26}, {63, 62, 46}});
    p[pal::kCellBg] = {2, 2, 3};
    p[pal::kCellLight] = {5, 6, 8};
    p[pal::kCellDark] = {0, 0, 1};
    p[pal::kCredit] = {44, 60, 63};
    p[pal::kInside] = {8, 10, 16};
    p[pal::kTableText] = {63, 60, 40};
    gradient(p, pal::kRed, 16, {{8, 0, 0}, {28, 2, 1}, {46, 6, 3}, {60, 16, 8}, {63, 36, 24}, {63, 52, 44}});
    gradient(p, pal::kYellow, 16, {{12, 8, 0}, {34, 24, 0}, {52, 42, 2}, {62, 54, 8}, {63, 62, 36}});
    gradient(p, pal::kGlass, 16, {{3, 8, 12}, {12, 24, 32}, {26, 42, 50}, {42, 56, 62}, {58, 63, 63}});
    gradient(p, pal::kPanel, pal::kPanelCount, {{1, 2, 4}, {4, 6, 11}, {9, 12, 20}, {16, 20, 32}, {26, 30, 44}});
    p[pal::kRowTop] = {30, 20, 4};
    p[pal::kRowOther] = {7, 11, 23};
    gradient(p, pal::kGreen, pal::kGreenCount, {{0, 8, 2}, {4, 28, 8}, {14, 50, 18}, {40, 63, 40}});
    p[pal::kWhite] = {63, 63, 63};
    return p;
}

Palette level_palette(int channel, int ramp_turns, int water_turns) {
    Palette p = game_palette();
    for (int i = 0; i < pal::kRampCount; ++i) {
        const auto v = static_cast<std::uint8_t>(ramp_level(i + ramp_turns));
        // The two other channels stay zero, which keeps the ramp in a single hue.
        Rgb c{0, 0, 0};
        if (channel == 0) c.r = v;
        if (channel == 1) c.g = v;
        if (channel == 2) c.b = v;
        p[pal::kRamp + i] = c;
    }
    // Reading from an unrotated copy matters: after one turn entry 7 takes the colour of entry 2,
    // which p has already overwritten by then.
    const Palette base = game_palette();
    for (int i = 0; i < pal::kWaterCount; ++i) p[pal::kWater + i] = base[pal::kWater + (i + water_turns) % 6];
    return p;
}

}  // namespace ag
