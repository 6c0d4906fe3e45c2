// PCX pictures (version 5, run-length encoded, 8 bits, one plane) and the palette file.
#pragma once
#include <cstddef>
#include "pc/dos_types.hpp"

namespace pw {

struct PcxHeader {
    uchar id[4];
    sint xmin, ymin, xmax, ymax;
};
extern PcxHeader _pcx;

inline constexpr sint kPcxRecordHeader = 1;  // write x_size, y_size first: an image record
inline constexpr sint kPcxTransparent = 2;   // a 0 pixel leaves the destination as it was

// Decodes into `buf`. Decoding never writes past `buf_bytes` bytes from `buf`.
void _pcx2mem(const char* pcxname, uchar* buf, sint op, std::size_t buf_bytes);
// The two destinations the game has: the shown screen, and a record of `buf_bytes`.
void pcx_to_screen(const char* pcxname, sint op);
void _loaddax(const char* daxname);

}  // namespace pw
