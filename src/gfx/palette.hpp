// Palette control: the colour registers behind the DAC ports, our copy of them, and the fades.
#pragma once
#include "pc/dos_types.hpp"

namespace pw {

struct _palette {
    schar R, G, B;
};

extern _palette stdpal[256];  // the standard palette every fade-in returns to

void _setpalette(sint colornum, const _palette* pal);
void _setpalettes(sint start, sint end, const _palette* pal);
void _getpalette(sint colornum, _palette* pal);
void _getpalettes(sint start, sint end, _palette* pal);
void _fade(sint op);  // 0 white->stdpal, 1 black->stdpal, 2 to white, 3 to black

void reset_palette();  // tests: our copy of the registers back to all zero, stdpal zero

}  // namespace pw
