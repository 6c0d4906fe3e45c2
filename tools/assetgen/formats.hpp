// The byte layouts of the game's data files, written field by field, little-endian.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "palette.hpp"

namespace ag {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kPcxHeaderBytes = 128;
inline constexpr std::size_t kPcxPaletteBytes = 769;
inline constexpr std::size_t kBankHeaderBytes = 32;
inline constexpr std::size_t kDaxHeaderBytes = 32;

// A PCX picture, version 5, run-length encoded line by line, 8 bits in one plane, with as many
// bytes per line as it is wide (so the width must be even), then the 256-colour palette block.
// Throws std::runtime_error when the picture cannot be stored so that the game decodes it.
Bytes encode_pcx(const Canvas& c, const Palette& p);

// An image record: 16-bit width, 16-bit height, then the pixels row by row.
Bytes image_record(const Canvas& c);

// A sprite bank: a 32-byte header of ours, then records all of `record_bytes`.
// Throws when a record does not have exactly that size.
Bytes sprite_bank(const std::string& tag, const std::vector<Canvas>& records, std::size_t record_bytes);

// The palette file: a 32-byte header of ours and the 256 entries as 6-bit levels.
Bytes palette_file(const Palette& p);

// 6-bit level to the 8 bits of a PCX palette block.
inline std::uint8_t level8(std::uint8_t v) { return static_cast<std::uint8_t>(v * 4 + v / 16); }

}  // namespace ag
