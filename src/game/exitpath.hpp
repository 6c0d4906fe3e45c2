// The ways out of the program and the farewell banner.
#pragma once

namespace pw {

void _goodbye();
[[noreturn]] void quit_escape();                   // Escape held during a fade; status 1
[[noreturn]] void quit_missing(const char* name);  // a data file that cannot be opened; status 1
[[noreturn]] void quit_alloc();                    // the heap could not give a block; status 255

// Makes the Escape way out the machine's quit handler: a closed window leaves through it.
void install_quit_handler();

inline constexpr int kBannerLines = 10;
inline constexpr int kBannerWidth = 80;
extern const char banner[kBannerLines][82];

}  // namespace pw
