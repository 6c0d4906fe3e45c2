/*
 * Lays the command line over the remembered settings to configure the window, and carries changes
 * back along two paths. keep_options compares two configurations taken during a run; keep_changes
 * compares the window's start with its end. Both begin with a copy of the settings and write a
 * value only where the two moments differ, so an untouched override looks unchanged and is not
 * written.
 */
#include "app/launch.hpp"

namespace app {

host::WindowConfig window_config(const Settings& s, const CommandLine& cl) {
    host::WindowConfig c;
    c.fullscreen = cl.fullscreen.value_or(s.fullscreen);
    c.size = cl.size.value_or(s.window);
    c.has_position = s.has_position;
    c.x = s.x;
    c.y = s.y;
    c.view = s.view;
    // The view is copied whole first, so an override replaces just its own field.
    if (cl.scale) c.view.scale = *cl.scale;
    if (cl.aspect) c.view.aspect = *cl.aspect;
    c.pause_on_focus_loss = cl.pause_on_focus_loss.value_or(s.pause_on_focus_loss);
    c.tap_assist = s.tap_assist;
    for (const KeyBinding& k : s.keys) c.keys.emplace_back(k.usage, k.target);
    c.pad = s.pad;
    c.record = s.record;
    return c;
}

Settings keep_changes(const Settings& before, const host::WindowEnd& end) {
    Settings s = before;
    if (!end.opened) return s;
    if (end.fullscreen_at_end != end.fullscreen_at_start) s.fullscreen = end.fullscreen_at_end;
    const auto known = [](host::Size z) { return z.w > 0 && z.h > 0; };
    if (known(end.size_at_end) && !(end.size_at_end == end.size_at_start)) s.window = end.size_at_end;
    // One moved coordinate stores both, since has_position covers the pair: a start at 100,50 and
    // an end at 100,80 give x = 100, y = 80.
    if (known(end.size_at_end) && (end.x_at_end != end.x_at_start || end.y_at_end != end.y_at_start)) {
        s.has_position = true;
        s.x = end.x_at_end;
        s.y = end.y_at_end;
    }
    return s;
}

Settings keep_options(const Settings& s, const host::WindowConfig& before, const host::WindowConfig& now) {
    Settings out = s;
    if (now.fullscreen != before.fullscreen) out.fullscreen = now.fullscreen;
    if (now.view.scale != before.view.scale) out.view.scale = now.view.scale;
    if (now.view.aspect != before.view.aspect) out.view.aspect = now.view.aspect;
    if (now.pause_on_focus_loss != before.pause_on_focus_loss) out.pause_on_focus_loss = now.pause_on_focus_loss;
    if (now.tap_assist != before.tap_assist) out.tap_assist = now.tap_assist;
    if (now.keys != before.keys) {
        out.keys.clear();
        for (const auto& [usage, target] : now.keys) out.keys.push_back({usage, target});
    }
    if (!(now.pad == before.pad)) out.pad = now.pad;
    // An empty record differs from on and off but holds no value to copy, so the remembered choice
    // stays.
    if (now.record != before.record && now.record) out.record = *now.record;
    return out;
}

}  // namespace app
