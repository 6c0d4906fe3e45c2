// Text in the 8x8 bitmap font.
#pragma once
#include <cstddef>
#include "pc/dos_types.hpp"

namespace pw {

inline constexpr std::size_t kCellBytes = 68;  // one 8x8 image record

void _outtextxy(sint x, sint y, const char* buf, sint op);
// `back` holds `cells` saved character cells of 68 bytes; no cell beyond them is read or written.
void _savetextxy(sint x, sint y, const char* buf, sint op, uchar* back, std::size_t cells);
template <std::size_t Cells>
void _savetextxy(sint x, sint y, const char* buf, sint op, uchar (&back)[Cells][kCellBytes]) {
    _savetextxy(x, y, buf, op, &back[0][0], Cells);
}

}  // namespace pw
