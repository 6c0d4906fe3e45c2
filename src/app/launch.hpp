// From the remembered settings and this run's command line to the window, and from the window's
// end back to what is remembered: only what the player changed while playing is kept, never
// what the command line asked for one run.
#pragma once

#include "app/command_line.hpp"
#include "app/settings.hpp"
#include "host/window_config.hpp"

namespace app {

host::WindowConfig window_config(const Settings& s, const CommandLine& cl);
Settings keep_changes(const Settings& before, const host::WindowEnd& end);

}  // namespace app
