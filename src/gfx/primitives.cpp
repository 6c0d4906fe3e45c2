// The drawing primitives on the 320x200 screen in video memory. Everything is drawn straight on
// the visible screen, so each row goes as one block move or fill and only the combining modes
// walk byte by byte.
#include "gfx/primitives.hpp"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "gfx/vram_clip.hpp"
#include "pc/pc.hpp"

namespace pw {

namespace gfx {

namespace {
bool g_offscreen_check = true;
}

void offscreen(bool fits, const char* what) {
#ifndef NDEBUG
    if (!fits && g_offscreen_check) {
        std::fprintf(stderr, "pipewell: %s off the screen\n", what);
        assert(!"a shape off the screen");
    }
#else
    (void)fits;
    (void)what;
#endif
}

}  // namespace gfx

using namespace gfx;

namespace {

std::uint8_t* screen() { return pc::vram(); }

bool known_op(sint op) {
    return op == kOpCopy || op == kOpOr || op == kOpAnd || op == kOpXor || op == kOpTransparent;
}

void combine(uchar* d, const uchar* s, std::int64_t n, sint op) {
    switch (op) {
    case kOpCopy:
        std::memcpy(d, s, static_cast<std::size_t>(n));
        break;
    case kOpOr:
        for (std::int64_t i = 0; i < n; ++i) d[i] = static_cast<uchar>(d[i] | s[i]);
        break;
    case kOpAnd:
        for (std::int64_t i = 0; i < n; ++i) d[i] = static_cast<uchar>(d[i] & s[i]);
        break;
    case kOpXor:
        for (std::int64_t i = 0; i < n; ++i) d[i] = static_cast<uchar>(d[i] ^ s[i]);
        break;
    case kOpTransparent:
        for (std::int64_t i = 0; i < n; ++i)
            if (s[i] != 0) d[i] = s[i];
        break;
    default:
        break;
    }
}

// Fills `h` rows of `w` bytes from `off`, whatever of them lies in video memory. `shown`: the
// shape lies on the screen, so every row is whole and no row needs clipping.
void fill_rows(std::int64_t off, std::int64_t w, std::int64_t h, uchar color, bool shown) {
    if (shown) {
        uchar* row = screen() + off;
        for (std::int64_t r = 0; r < h; ++r, row += kPitch) std::memset(row, color, static_cast<std::size_t>(w));
        return;
    }
    const RowSpan rows = rows_in_vram(off, w, h);
    for (std::int64_t r = rows.lo; r <= rows.hi; ++r) {
        const std::int64_t row = off + r * kPitch;
        const ByteSpan b = bytes_in_vram(row, w);
        if (b.first < b.last) std::memset(screen() + row + b.first, color, static_cast<std::size_t>(b.last - b.first));
    }
}

}  // namespace

bool set_offscreen_check(bool on) {
    const bool was = gfx::g_offscreen_check;
    gfx::g_offscreen_check = on;
    return was;
}

sint _setcon(schar mode) {
    const auto want = static_cast<std::uint8_t>(mode);
    pc::bios_set_mode(want);
    const std::uint16_t reply = pc::bios_get_mode();
    if ((reply & 0xFF) != want) return -1;
    return static_cast<sint>(reply);
}

void _putpixel(sint x, sint y, schar color) {
    offscreen(on_screen(x, y, 1, 1), "_putpixel");
    const std::int64_t off = offset_of(x, y);
    if (off >= 0 && off < kVram) screen()[off] = static_cast<uchar>(color);
}

uchar _getpixel(sint x, sint y) {
    offscreen(on_screen(x, y, 1, 1), "_getpixel");
    const std::int64_t off = offset_of(x, y);
    return off >= 0 && off < kVram ? screen()[off] : 0;
}

void _hline(sint x1, sint x2, sint y, uchar color) {
    const std::int64_t w = std::int64_t{x2} - x1 + 1;
    const bool shown = on_screen(x1, y, w, 1);
    offscreen(shown, "_hline");
    fill_rows(offset_of(x1, y), w, 1, color, shown);
}

void _vline(sint y1, sint y2, sint x, uchar color) {
    const std::int64_t h = std::int64_t{y2} - y1 + 1;
    const bool shown = on_screen(x, y1, 1, h);
    offscreen(shown, "_vline");
    fill_rows(offset_of(x, y1), 1, h, color, shown);
}

void _bar(sint x1, sint y1, sint x2, sint y2, uchar color) {
    const std::int64_t w = std::int64_t{x2} - x1 + 1;
    const std::int64_t h = std::int64_t{y2} - y1 + 1;
    const bool shown = on_screen(x1, y1, w, h);
    offscreen(shown, "_bar");
    fill_rows(offset_of(x1, y1), w, h, color, shown);
}

void _copyimage(sint x1, sint y1, sint x2, sint y2, sint x, sint y) {
    const std::int64_t w = std::int64_t{x2} - x1 + 1;
    const std::int64_t h = std::int64_t{y2} - y1 + 1;
    const bool shown = on_screen(x1, y1, w, h) && on_screen(x, y, w, h);
    offscreen(shown, "_copyimage");
    if (w < 1 || h < 1) return;
    const std::int64_t src = offset_of(x1, y1);
    const std::int64_t dst = offset_of(x, y);
    // A source lower on the screen, or on the same rows and further right, goes first row first;
    // any other goes last row first. Rows lie one after another in memory, so either way no row
    // is overwritten before it has been read, and each row itself moves as one block.
    const bool forward = y1 > y || (y1 == y && x1 > x);
    if (shown) {
        uchar* const v = screen();
        const auto n = static_cast<std::size_t>(w);
        if (w == kPitch) {  // whole rows lie back to back: one block move
            std::memmove(v + dst, v + src, n * static_cast<std::size_t>(h));
        } else if (forward) {
            for (std::int64_t r = 0; r < h; ++r) std::memmove(v + dst + r * kPitch, v + src + r * kPitch, n);
        } else {
            for (std::int64_t r = h - 1; r >= 0; --r) std::memmove(v + dst + r * kPitch, v + src + r * kPitch, n);
        }
        return;
    }
    const RowSpan rs = rows_in_vram(src, w, h);
    const RowSpan rd = rows_in_vram(dst, w, h);
    const std::int64_t lo = std::max(rs.lo, rd.lo);
    const std::int64_t hi = std::min(rs.hi, rd.hi);
    const auto copy_row = [&](std::int64_t r) {
        const std::int64_t s = src + r * kPitch;
        const std::int64_t d = dst + r * kPitch;
        const ByteSpan bs = bytes_in_vram(s, w);
        const ByteSpan bd = bytes_in_vram(d, w);
        const std::int64_t first = std::max(bs.first, bd.first);
        const std::int64_t last = std::min(bs.last, bd.last);
        if (first < last)
            std::memmove(screen() + d + first, screen() + s + first, static_cast<std::size_t>(last - first));
    };
    if (forward) {
        for (std::int64_t r = lo; r <= hi; ++r) copy_row(r);
    } else {
        for (std::int64_t r = hi; r >= lo; --r) copy_row(r);
    }
}

void _putimage(sint x, sint y, const uchar* bitmap, sint op, std::size_t record_bytes) {
    if (bitmap == nullptr || record_bytes < 4 || !known_op(op)) return;
    const std::int64_t w = record_width(bitmap);
    const std::int64_t h = record_height(bitmap);
    // A record whose header claims more pixels than it holds is not drawn at all: its sizes are
    // not to be believed, and nothing past its end may be read.
    if (w < 1 || h < 1 || 4 + w * h > static_cast<std::int64_t>(record_bytes)) return;
    const bool shown = on_screen(x, y, w, h);
    offscreen(shown, "_putimage");
    const uchar* pixels = bitmap + 4;
    const std::int64_t off = offset_of(x, y);
    if (shown) {
        uchar* row = screen() + off;
        for (std::int64_t r = 0; r < h; ++r, row += kPitch, pixels += w) combine(row, pixels, w, op);
        return;
    }
    const RowSpan rows = rows_in_vram(off, w, h);
    for (std::int64_t r = rows.lo; r <= rows.hi; ++r) {
        const std::int64_t row = off + r * kPitch;
        const ByteSpan b = bytes_in_vram(row, w);
        if (b.first < b.last) combine(screen() + row + b.first, pixels + r * w + b.first, b.last - b.first, op);
    }
}

void _getimage(sint x1, sint y1, sint x2, sint y2, uchar* bitmap, std::size_t buffer_bytes) {
    const std::int64_t w = std::int64_t{x2} - x1 + 1;
    const std::int64_t h = std::int64_t{y2} - y1 + 1;
    const bool shown = on_screen(x1, y1, w, h);
    offscreen(shown, "_getimage");
    // A rectangle that makes no record, or a larger one than the buffer holds, captures nothing.
    if (bitmap == nullptr || w < 1 || h < 1 || w > INT16_MAX || h > INT16_MAX ||
        4 + w * h > static_cast<std::int64_t>(buffer_bytes))
        return;
    set_record_size(bitmap, static_cast<sint>(w), static_cast<sint>(h));
    uchar* pixels = bitmap + 4;
    const std::int64_t off = offset_of(x1, y1);
    if (shown) {
        const uchar* row = screen() + off;
        for (std::int64_t r = 0; r < h; ++r, row += kPitch, pixels += w) std::memcpy(pixels, row, static_cast<std::size_t>(w));
        return;
    }
    std::memset(pixels, 0, static_cast<std::size_t>(w * h));  // what lies beyond video memory
    const RowSpan rows = rows_in_vram(off, w, h);
    for (std::int64_t r = rows.lo; r <= rows.hi; ++r) {
        const std::int64_t row = off + r * kPitch;
        const ByteSpan b = bytes_in_vram(row, w);
        if (b.first < b.last)
            std::memcpy(pixels + r * w + b.first, screen() + row + b.first, static_cast<std::size_t>(b.last - b.first));
    }
}

void _memimage(uchar* dest, const uchar* src, sint n, sint op) {
    if (dest == nullptr || src == nullptr || n <= 0) return;
    combine(dest, src, n, op);
}

void _shriek(sint op) {
    // 32,000 words moved as one block; the rows move by 320 bytes, so moving words one after
    // another from the far end is the same as a block move.
    constexpr std::size_t kRow = pc::kScreenW;
    static_assert(pc::kShownBytes + kRow <= pc::kVideoBytes, "the spare row lies in video memory");
    if (op == 0) {
        std::memmove(screen() + kRow, screen(), pc::kShownBytes);
    } else if (op == 1) {
        std::memmove(screen(), screen() + kRow, pc::kShownBytes);
    }
}

sint record_width(const uchar* rec) { return static_cast<sint>(static_cast<uint>(rec[0] | (rec[1] << 8))); }

sint record_height(const uchar* rec) { return static_cast<sint>(static_cast<uint>(rec[2] | (rec[3] << 8))); }

void set_record_size(uchar* rec, sint w, sint h) {
    const auto uw = static_cast<uint>(w);
    const auto uh = static_cast<uint>(h);
    rec[0] = static_cast<uchar>(uw & 0xFF);
    rec[1] = static_cast<uchar>(uw >> 8);
    rec[2] = static_cast<uchar>(uh & 0xFF);
    rec[3] = static_cast<uchar>(uh >> 8);
}

}  // namespace pw
