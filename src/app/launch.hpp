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
// The settings with what differs between two moments of the window's options (the options
// screen's changes, full screen by its key) written into them; the rest stays as it was.
Settings keep_options(const Settings& s, const host::WindowConfig& before, const host::WindowConfig& now);

}  // namespace app
