// What the options screen calls the keys and pad buttons it binds, and which of them it may bind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::options {

// The six keys the game reads, in the order the screens list them.
enum class GameKey { Left, Right, Turn, Drop, Enter, Escape };
inline constexpr int kGameKeys = 6;

// The row's label ("Turn") and the key the game itself reads for it, by USB usage (the Up arrow).
std::string_view game_key_label(GameKey k);
int game_key_usage(GameKey k);
// The name the settings file gives the game key ("left", "up", "esc").
std::string_view game_key_file_name(GameKey k);

// Keys the window keeps for itself (F1 for these options, F11 full screen, F12 and PrintScreen
// for screenshots): never bound, never heard by the game.
bool host_key(int usage);
// A key the settings file can name, so a binding to it outlives the run.
bool bindable_key(int usage);
// "A", "Space", "F5", "Left"; the usage in brackets for keys without a name of ours.
std::string key_label(int usage);

// Pad sources go by the settings file's names ("a", "dpleft", "leftx-"); on screen as "A",
// "D-Left", "Stick Left". Guide opens these options: never bound.
std::string pad_label(std::string_view source);
bool pad_host_source(std::string_view source);

}  // namespace host::options
