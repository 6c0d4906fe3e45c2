// The game's icon: a closed ring of four pipe pieces full of water, on a plate in the well's colour.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.hpp"

namespace ag {

// The sizes of the desktop's icon theme folders, in pixels.
inline constexpr std::array<int, 8> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
// The sizes of the page's icons for launchers that cut their own shape out of it.
inline constexpr std::array<int, 2> kMaskableSizes = {192, 512};

// The icon drawn in the game's palette; colour 0 is see-through.
Canvas icon_picture();

// The icon at `size` by `size` pixels, as straight red, green, blue, alpha bytes row by row.
std::vector<std::uint8_t> icon_rgba(int size);

// The ring alone on the well's colour to every edge, inside the middle half: a launcher may
// cut any shape (a circle, a rounded square) from it and keep the whole ring.
Canvas maskable_picture();
std::vector<std::uint8_t> maskable_rgba(int size);

// Writes every size as OUT/NxN/apps/pipewell.png, the icon theme's own layout.
// Throws std::runtime_error when a file cannot be written.
void write_icons(const std::string& out);
// Writes OUT/pipewell-maskable-N.png for each of kMaskableSizes.
void write_maskable_icons(const std::string& out);

}  // namespace ag
