/*
 * Carries a window's options to the screen's values and back, writing back only the settings shown
 * on screen.
 */
#include "host/options/config.hpp"

namespace host::options {

Values values_from(const WindowConfig& c) {
    Values v(c, c.keeps_recordings);
    v.recordings = c.recordings;
    return v;
}

void apply(const Values& v, WindowConfig& c) {
    for (const Setting& s : declared())
        if (s.on_screen()) copy_setting(s, c, v);
}

}  // namespace host::options
