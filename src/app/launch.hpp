// From the remembered settings and this run's command line to the window, and from the window's
// end back to what is remembered: only what the player changed while playing is kept, never
// what the command line asked for one run.
#pragma once

#include <optional>
#include <string>

#include "app/command_line.hpp"
#include "app/settings.hpp"
#include "host/window_config.hpp"

namespace app {

host::WindowConfig window_config(const Settings& s, const CommandLine& cl);
Settings keep_changes(const Settings& before, const host::WindowEnd& end);
// The settings with what differs between two moments of the window's options (the options
// screen's changes, full screen by its key) written into them; the rest stays as it was.
Settings keep_options(const Settings& s, const host::WindowConfig& before, const host::WindowConfig& now);

// Whether a try to keep the settings is worth saying: a failure for the reason the last failure
// gave is not said again (the window tries every few seconds while it cannot keep them), a new
// reason is, and so is a failure after a save that worked.
class UnkeptSaying {
public:
    // True when this failure, for `why`, is to be said.
    bool failed(const std::string& why);
    void saved() { last_.reset(); }

private:
    std::optional<std::string> last_;  // the reason of the last try, when it failed
};

}  // namespace app
