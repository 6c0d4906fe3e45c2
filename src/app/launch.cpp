/*
 * Lays one run's command line over the remembered settings to configure the window, then carries
 * changes back by comparing two states of it. A value forced for one run is the same in both
 * states, so it stays out of the settings unless the player alters it.
 */
#include "app/launch.hpp"

namespace app {

host::WindowConfig window_config(const Settings& s, const CommandLine& cl) {
    host::WindowConfig c;
    static_cast<host::Choices&>(c) = s;
    c.keeps_recordings = true;
    // The command line's choices for this run alone.
    if (cl.fullscreen) c.fullscreen = *cl.fullscreen;
    if (cl.size) c.size = *cl.size;
    if (cl.scale) c.view.scale = *cl.scale;
    if (cl.aspect) c.view.aspect = *cl.aspect;
    if (cl.pause_on_focus_loss) c.pause_on_focus_loss = *cl.pause_on_focus_loss;
    return c;
}

Settings keep_changes(const Settings& before, const host::WindowEnd& end) {
    Settings s = before;
    if (!end.opened) return s;
    if (end.fullscreen_at_end != end.fullscreen_at_start) s.fullscreen = end.fullscreen_at_end;
    // A size of zero or less counts as not known, and then the position is not kept either.
    const auto known = [](host::Size z) { return z.w > 0 && z.h > 0; };
    if (known(end.size_at_end) && !(end.size_at_end == end.size_at_start)) s.size = end.size_at_end;
    if (known(end.size_at_end) && (end.x_at_end != end.x_at_start || end.y_at_end != end.y_at_start)) {
        s.has_position = true;
        s.x = end.x_at_end;
        s.y = end.y_at_end;
    }
    return s;
}

Settings keep_options(const Settings& s, const host::WindowConfig& before, const host::WindowConfig& now) {
    Settings out = s;
    // The settings the player changes while playing (the options screen's, full screen by its key).
    for (const host::Setting& item : host::declared())
        if (item.on_screen() && !host::same_setting(item, before, now)) host::copy_setting(item, out, now);
    return out;
}

bool UnkeptSaying::failed(const std::string& why) {
    // After saved() the empty last_ equals no string, so even the same reason is said again.
    if (last_ == why) return false;
    last_ = why;
    return true;
}

}  // namespace app
