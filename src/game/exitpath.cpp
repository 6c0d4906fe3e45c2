// The ways out of the program. Each puts the machine back in one order (the keyboard handler
// first, then the timer, then text mode) and ends the run; none comes back to its caller.
#include "game/exitpath.hpp"

#include "gfx/primitives.hpp"
#include "pc/pc.hpp"
#include "platform/multikey.hpp"
#include "platform/timer.hpp"

namespace pw {

// Ten lines of exactly 80 characters and a newline; byte 0xE1 is the beta of code page 437.
constexpr char banner[kBannerLines][82] = {
    "                    PIPEWELL version \xE1 for Exhibition                           \n",
    "  PIPEWELL exhibition release, shown to the public on 14 September 1996         \n",
    "                      PIPEWELL DEVELOPERS  -  a small puzzle workshop           \n",
    "****    Pipes, pumps and water drawn and programmed by the PIPEWELL team    ****\n",
    "--------------------------------------------------------------------------------\n",
    "                             VORN  Service Version                              \n",
    "  PIPEWELL may be copied and shown freely; the exhibition edition of 1996.      \n",
    "  Every picture, piece and line of PIPEWELL was made between 1995 and 1997.     \n",
    "                                                                                \n",
    "  Upgraded to this service version by the PIPEWELL developers, for all players. \n",
};

namespace {

constexpr bool banner_is_well_formed() {
    for (const auto& line : banner) {
        for (int i = 0; i < kBannerWidth; ++i) {
            if (line[i] == '\n' || line[i] == '\0' || line[i] == '%') return false;
        }
        if (line[kBannerWidth] != '\n' || line[kBannerWidth + 1] != '\0') return false;
    }
    return true;
}
static_assert(banner_is_well_formed(), "every banner line is 80 characters, a newline and a NUL");

constexpr char kNewlines[] = "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n";
static_assert(sizeof kNewlines - 1 == 28);

// Both handlers out, the keyboard's first, then text mode: whatever was installed so far.
void restore_machine() {
    closemkey();
    endsyscl();
    _setcon(3);
}

}  // namespace

void _goodbye() {
    // Two screens' worth of blank lines scroll the text screen clear first.
    pc::print(kNewlines, sizeof kNewlines - 1);
    pc::print(kNewlines, sizeof kNewlines - 1);
    for (const auto& line : banner) {
        pc::print(line, kBannerWidth + 1);
    }
}

void quit_escape() {
    restore_machine();
    _goodbye();
    pc::exit(1);
}

void quit_missing(const char* name) {
    restore_machine();
    pc::error_printf("There is not %s . . .\n", name != nullptr ? name : "");
    _goodbye();
    pc::exit(1);
}

void quit_alloc() {
    restore_machine();
    constexpr char kMessage[] = "\n\nmemory alloc error\a\n";
    pc::error_print(kMessage, sizeof kMessage - 1);
    pc::exit(-1);
}

void install_quit_handler() { pc::set_quit_handler(&quit_escape); }

}  // namespace pw
