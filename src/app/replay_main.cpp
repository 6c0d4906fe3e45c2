// pipewell-replay: the very same game, without a window, driven by a script of timed keys.
#include "game/game.hpp"
#include "host/headless/replay.hpp"

int main(int argc, char** argv) { return host::replay_main(argc, argv, &pw::main); }
