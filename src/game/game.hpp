// The game flow: the entry, the game loop, the levels, the end of a level and the screens around
// the play.
#pragma once
#include "pc/dos_types.hpp"

namespace pw {

int main();          // the program: start-up, games, shut-down; returns the exit status
sint game();

// levels
inline constexpr int kLevels = 12;
extern const sint lsur[kLevels];   // the floor line at the start of the level
extern const sint lwpp[kLevels];   // water pumped per landing
extern const sint ldnl[kLevels];   // falling speed at the start of the level
extern const sint lcol[kLevels];   // channel of the background ramp: 0 red, 1 green, 2 blue
extern const char* const file[4];  // the background pictures, taken in turn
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

// Hooks for tests and hosts (the page holds the screen awake while a level is played), null
// unless one is set: called after every frame of the game loop and at the start of every game.
extern void (*frame_hook)();
extern void (*game_hook)();

void reset_game();      // the flow's own statics: the hooks cleared
void reset_dnvel();     // dnvel's speed back to 0
void reset_drumtank();  // the tank counter's text and saved background cleared
// Every subsystem's statics and globals to their values at program start.
void reset_everything();

}  // namespace pw
