/*
 * Copies settings between a window's options and the values the options screen edits. Both
 * directions turn a game key's index into its scan code through target_of, so a binding read by
 * values_from goes back under the same target in apply.
 */
#include "host/options/config.hpp"

#include "host/keymap.hpp"
#include "host/pad_binding.hpp"

namespace host::options {
namespace {

// The lookup is dereferenced unchecked, so key_from_name must know every file name in the game key
// table.
ScanCode target_of(int k) { return key_from_name(game_key_file_name(static_cast<GameKey>(k)))->key; }

}  // namespace

Values values_from(const WindowConfig& c) {
    Values v;
    v.fullscreen = c.fullscreen;
    v.view = c.view;
    v.pause_on_focus_loss = c.pause_on_focus_loss;
    v.tap_assist = c.tap_assist;
    for (int k = 0; k < kGameKeys; ++k) {
        auto& keys = v.keys[static_cast<std::size_t>(k)];
        auto& pad = v.pad[static_cast<std::size_t>(k)];
        // A fresh Values already holds the default pad bindings; left in, they would mix with the
        // window's own.
        pad.clear();
        for (const auto& [usage, target] : c.keys)
            if (target == target_of(k)) keys.push_back(usage);
        for (const PadBinding& b : c.pad.bindings)
            if (b.target == target_of(k)) pad.push_back(pad_source_name(b.source));
    }
    v.letters = c.pad.letters;
    v.dead_zone = c.pad.dead_zone;
    v.record = c.record;
    return v;
}

void apply(const Values& v, WindowConfig& c) {
    c.fullscreen = v.fullscreen;
    c.view = v.view;
    c.pause_on_focus_loss = v.pause_on_focus_loss;
    c.tap_assist = v.tap_assist;
    c.keys.clear();
    c.pad.bindings.clear();
    for (int k = 0; k < kGameKeys; ++k) {
        for (const int usage : v.keys[static_cast<std::size_t>(k)]) c.keys.emplace_back(usage, target_of(k));
        for (const std::string& name : v.pad[static_cast<std::size_t>(k)])
            if (const auto s = pad_source_from_name(name)) c.pad.bindings.push_back({*s, target_of(k)});
    }
    c.pad.letters = v.letters;
    c.pad.dead_zone = v.dead_zone;
    // A window without a record setting keeps none, whatever the values hold.
    if (c.record) c.record = v.record;
}

}  // namespace host::options
