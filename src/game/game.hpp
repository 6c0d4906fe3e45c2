// The game flow: the entry, the game loop, the levels, the end of a level and the screens around
// the play.
#pragma once
#include "pc/dos_types.hpp"

namespace pw {

int main();          // the program: start-up, games, shut-down; returns the exit status
sint game();

// levels
void initlvl();
void gamelvl();
void dnvel(sint vel);
void brdconfig();
void levelnum();

// end of a level
void endprocess(sint op);
sint drumtank(sint wt);
void tankscore();
void gameend();

// screens
void firststart();
void midstart();
void endstart(const char* pcxname, sint col);

extern const char credit_lines[2][35];

void reset_game();      // the flow's own statics
void reset_dnvel();     // dnvel's speed back to 0
void reset_drumtank();  // the tank counter's text and saved background cleared
// Every subsystem's statics and globals to their values at program start.
void reset_everything();

}  // namespace pw
