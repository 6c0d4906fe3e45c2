// The options screen's values and a window's options, one way and back.
#pragma once

#include "host/options/menu.hpp"
#include "host/window_config.hpp"

namespace host::options {

Values values_from(const WindowConfig& c);
// What the screen edits, written into c; the rest of c (size, place) stays.
void apply(const Values& v, WindowConfig& c);

}  // namespace host::options
