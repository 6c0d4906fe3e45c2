// Data files: the one record reader, the existence test, and the resident resources.
#pragma once
#include <cstddef>
#include "pc/dos_types.hpp"

namespace pw {

inline constexpr std::size_t kTileBytes = 364;   // 20 x 18 image record
inline constexpr std::size_t kEndFrameBytes = 1084;
inline constexpr std::size_t kNumberBytes = 6484;
inline constexpr std::size_t kWaterFrameBytes = 1444;
inline constexpr slong kBankHeader = 32;

extern uchar font[64][8];
extern uchar block[3][16][kTileBytes];
extern uchar out[kTileBytes];

void _existfile(const char* filename);
// Reads `num` blocks of `size` bytes from `offset`. Returns the bytes actually read (a short
// file is not an error for the caller, but a record that was not read whole must not be drawn).
std::size_t _loadfile(const char* filename, uchar* buf, slong offset, sint num, uint size);
void _load();

// True when the record of `record_bytes` bytes was read whole and its header fits its size.
bool record_fits(const uchar* rec, std::size_t bytes_read, std::size_t record_bytes);

}  // namespace pw
