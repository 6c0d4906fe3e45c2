// The player's remembered choices: pipewell.ini in $XDG_CONFIG_HOME/pipewell/ (by default
// ~/.config/pipewell/). Read leniently: a damaged line costs one warning and its default, never
// the game. The file is the player's: a save changes only the lines of the settings that changed
// and keeps every other byte; it is written whole or not at all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/choices.hpp"

namespace app {

// The settings are the player's choices as host/choices.hpp declares them, each with its line in
// the file.
using KeyBinding = host::KeyBinding;
using Settings = host::Choices;

// The settings a text gives; every line it cannot use adds one warning ("LINE: what", with
// control bytes shown as \xNN).
Settings parse_settings(std::string_view text, std::vector<std::string>& warnings);
// The text of a new settings file, with a comment for each choice; parse_settings reads it back.
std::string format_settings(const Settings& s);
// `text` with what changed from `before` to `after` written in: a changed setting's value in
// place on the line that gave it, or a new line under its section (the section made at the end
// when missing). Every other line stays byte for byte; a line the game refused stays as it is.
std::string edit_settings(std::string_view text, const Settings& before, const Settings& after);

// $XDG_CONFIG_HOME/pipewell/pipewell.ini, else ~/.config/pipewell/pipewell.ini, the home as the
// data folder has it (os::home_folder: $HOME, else the account's); empty when there is none.
std::filesystem::path settings_path();

// The settings file of one run: read once at the start, saved (as often as need be) with what
// the player changed. Every save of the settings goes through here.
class SettingsFile {
public:
    // Reads the file: a missing one gives the defaults quietly; one that cannot be read (not a
    // plain file, unreadable, too large) gives them with one warning and is never written this
    // run. The warnings of a damaged file go to standard error, one line each.
    explicit SettingsFile(std::filesystem::path path);
    const Settings& settings() const { return read_; }  // as the file gave them, or last saved
    bool writable() const { return writable_; }
    bool existed() const { return existed_; }

    // Keeps `s`. Nothing is written when nothing changed (a missing file is made, with a comment
    // for each setting). Otherwise the file is read again under a lock (another game may have
    // saved since) and only the lines of what changed are written. False with the reason.
    bool save(const Settings& s, std::string& why);

private:
    std::filesystem::path path_;
    Settings read_;
    bool writable_ = true;
    bool existed_ = false;
};

}  // namespace app
