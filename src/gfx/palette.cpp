// The colour registers, our copy of them, and the fades that hide every change of screen.
#include "gfx/palette.hpp"

#include <cstring>

#include "game/exitpath.hpp"
#include "pc/pc.hpp"
#include "platform/multikey.hpp"

namespace pw {

_palette stdpal[256];

namespace {

constexpr int kEntries = 256;
constexpr int kFadeSteps = 64;  // enough for any level 0 to 63 to reach any other
constexpr schar kFull = 63;

_palette Palette[kEntries];  // what the registers hold: they are never read back

bool valid_entry(sint n) { return n >= 0 && n < kEntries; }

// One level one step toward its target, as the fade's operation says.
schar step_level(schar level, schar target, sint op) {
    switch (op) {
    case 0:  // back from white: only ever down
        return level != target ? static_cast<schar>(level - 1) : level;
    case 1:  // in from black: only ever up
        return level != target ? static_cast<schar>(level + 1) : level;
    case 2:
        return level < kFull ? static_cast<schar>(level + 1) : level;
    default:  // 3
        return level > 0 ? static_cast<schar>(level - 1) : level;
    }
}

}  // namespace

void _setpalette(sint colornum, const _palette* pal) {
    if (pal == nullptr || !valid_entry(colornum)) return;
    // The timer writes entries too; one entry's index and three levels must reach the DAC
    // together, or its levels would land in the next entry.
    pc::disable();
    pc::outportb(pc::kDacWriteIndex, static_cast<std::uint8_t>(colornum));
    pc::outportb(pc::kDacData, static_cast<std::uint8_t>(pal->R));
    pc::outportb(pc::kDacData, static_cast<std::uint8_t>(pal->G));
    pc::outportb(pc::kDacData, static_cast<std::uint8_t>(pal->B));
    Palette[colornum] = *pal;
    pc::enable();
}

void _setpalettes(sint start, sint end, const _palette* pal) {
    if (pal == nullptr) return;
    for (int n = start; n <= end; ++n) _setpalette(static_cast<sint>(n), &pal[n - start]);
}

void _getpalette(sint colornum, _palette* pal) {
    if (pal == nullptr) return;
    *pal = valid_entry(colornum) ? Palette[colornum] : _palette{0, 0, 0};
}

void _getpalettes(sint start, sint end, _palette* pal) {
    if (pal == nullptr) return;
    for (int n = start; n <= end; ++n) _getpalette(static_cast<sint>(n), &pal[n - start]);
}

void _fade(sint op) {
    _palette work[kEntries];
    std::memcpy(work, Palette, sizeof work);
    if (op < 0 || op > 3) return;
    for (int step = 0; step < kFadeSteps; ++step) {
        for (int n = 0; n < kEntries; ++n) {
            const _palette& target = stdpal[n];
            const _palette goal = op == 2 ? _palette{kFull, kFull, kFull} : op == 3 ? _palette{0, 0, 0} : target;
            work[n].R = step_level(work[n].R, goal.R, op);
            work[n].G = step_level(work[n].G, goal.G, op);
            work[n].B = step_level(work[n].B, goal.B, op);
            if (scancode[kKeyEsc] != 0) quit_escape();
        }
        // One step a frame, as the card shows them: a fade takes the same time on every machine.
        pc::wait_retrace();
        _setpalettes(0, kEntries - 1, work);
    }
}

void reset_palette() {
    std::memset(Palette, 0, sizeof Palette);
    std::memset(stdpal, 0, sizeof stdpal);
}

}  // namespace pw
