// The integer types of the DOS compiler the game was written for: int is 16 bits, long 32.
#pragma once
#include <cstdint>

namespace pw {
using sint = std::int16_t;   // the game's int
using uint = std::uint16_t;  // the game's unsigned int
using slong = std::int32_t;  // the game's long
using ulong = std::uint32_t; // the game's unsigned long
using uchar = std::uint8_t;
using schar = std::int8_t;
}  // namespace pw
