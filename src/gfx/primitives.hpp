// The 320x200 screen in video memory and the drawing primitives. There is no back buffer: the
// screen is the only store of what is drawn. No primitive touches memory outside video memory
// or outside the record it is given, whatever its arguments.
#pragma once
#include <cstddef>
#include "pc/dos_types.hpp"

namespace pw {

inline constexpr sint kOpCopy = 1, kOpOr = 2, kOpAnd = 4, kOpXor = 8, kOpTransparent = 16;

sint _setcon(schar mode);
void _putpixel(sint x, sint y, schar color);
uchar _getpixel(sint x, sint y);
void _hline(sint x1, sint x2, sint y, uchar color);
void _vline(sint y1, sint y2, sint x, uchar color);
void _bar(sint x1, sint y1, sint x2, sint y2, uchar color);
void _copyimage(sint x1, sint y1, sint x2, sint y2, sint x, sint y);
// `bitmap` is an image record: x_size, y_size (16-bit little-endian), then the pixels.
// `record_bytes` is how many bytes the caller's record holds; pixels beyond it are never read.
void _putimage(sint x, sint y, const uchar* bitmap, sint op, std::size_t record_bytes);
void _getimage(sint x1, sint y1, sint x2, sint y2, uchar* bitmap, std::size_t buffer_bytes);
void _memimage(uchar* dest, const uchar* src, sint n, sint op);
void _shriek(sint op);

template <std::size_t N>
void _putimage(sint x, sint y, const uchar (&bitmap)[N], sint op) { _putimage(x, y, bitmap, op, N); }
template <std::size_t N>
void _getimage(sint x1, sint y1, sint x2, sint y2, uchar (&bitmap)[N]) { _getimage(x1, y1, x2, y2, bitmap, N); }

// Image record header helpers (little-endian, field by field).
sint record_width(const uchar* rec);
sint record_height(const uchar* rec);
void set_record_size(uchar* rec, sint w, sint h);

// Debug builds stop at a shape that leaves the 320 by 200 screen or has its corners out of order
// (no caller of the game draws one); release builds clip it at video memory without a word. The
// tests of the clipping switch the stop off. Returns the previous setting.
bool set_offscreen_check(bool on);

}  // namespace pw
