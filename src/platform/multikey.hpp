// The keyboard handler: a table of held keys by scan code, and a type-ahead ring that only ever
// holds the latest key press.
#pragma once
#include "pc/dos_types.hpp"

namespace pw {

extern volatile uchar scancode[128];  // 255 while the key is held, 0 when up

inline constexpr uchar kKeyEsc = 0x01, kKeyUp = 0x48, kKeyLeft = 0x4B, kKeyRight = 0x4D,
                       kKeyDown = 0x50;

void openmkey();
void closemkey();         // does nothing when the handler is not installed
bool keyboard_installed();

void reset_multikey();    // tests: table cleared, not installed

}  // namespace pw
