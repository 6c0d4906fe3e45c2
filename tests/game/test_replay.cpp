// Whole scripted runs of the real pipewell-replay program: what the screen shows at chosen ticks,
// the text screen it prints at the end, its exit status and the score file it leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "replay_support.hpp"

namespace {

using pwtest::Capture;
using pwtest::RunDir;

TEST(Replay, Placeholder) { SUCCEED(); }

}  // namespace
