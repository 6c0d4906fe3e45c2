// The player's remembered choices: pipewell.ini in $XDG_CONFIG_HOME/pipewell/ (by default
// ~/.config/pipewell/). Read leniently: a damaged line costs one warning and its default, never
// the game. Written whole or not at all: a temporary file beside it, synced, renamed over it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/geometry.hpp"
#include "host/keymap.hpp"
#include "host/pad_binding.hpp"

namespace app {

// A physical key (a USB usage, SDL's scan code) that sends another key's scan codes.
struct KeyBinding {
    int usage = 0;
    host::ScanCode target;
    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

struct Settings {
    bool fullscreen = false;
    host::Size window;          // 0 x 0: the first window's size is chosen from the desktop
    bool has_position = false;  // else centred
    int x = 0, y = 0;
    host::ViewOptions view;
    bool pause_on_focus_loss = true;
    bool tap_assist = false;
    std::vector<KeyBinding> keys;  // none: the arrows, Enter and Escape as they are
    host::PadConfig pad;
    friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings a text gives; every line it cannot use adds one warning ("LINE: what").
Settings parse_settings(std::string_view text, std::vector<std::string>& warnings);
// The text of a settings file, with a comment for each choice; parse_settings reads it back.
std::string format_settings(const Settings& s);

// $XDG_CONFIG_HOME/pipewell/pipewell.ini, else ~/.config/pipewell/pipewell.ini; empty when
// neither variable says where.
std::filesystem::path settings_path();

// Reads the file (missing: the defaults, quietly); warnings go to standard error, one line each.
Settings load_settings(const std::filesystem::path& path, bool* existed = nullptr);
// Writes the file atomically, making its folder first. False with the reason.
bool save_settings(const std::filesystem::path& path, const Settings& s, std::string& why);

}  // namespace app
