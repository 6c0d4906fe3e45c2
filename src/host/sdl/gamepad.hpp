// A gamepad as the PC keyboard: SDL's game controllers (with SDL's own database of pads, plugged
// in and out at any time) give the very same make and break bytes as the keys they stand for.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keymap.hpp"
#include "host/sdl/keyboard.hpp"

namespace host {

// A button, or one direction of an axis, of SDL's standard controller.
struct PadSource {
    enum class Kind { Button, AxisMinus, AxisPlus };
    Kind kind = Kind::Button;
    int index = 0;  // SDL_GameControllerButton or SDL_GameControllerAxis
    friend bool operator==(const PadSource&, const PadSource&) = default;
};

// SDL's names ("a", "dpleft", "start"...) and an axis with its direction ("leftx-", "lefty+").
std::optional<PadSource> pad_source_from_name(std::string_view name);
std::string pad_source_name(const PadSource& s);

struct PadBinding {
    PadSource source;
    ScanCode target;
    friend bool operator==(const PadBinding&, const PadBinding&) = default;
};

inline constexpr int kDefaultDeadZone = 8000;  // of 32767: a resting stick never moves a piece

struct PadConfig {
    // D-pad and left stick sideways: Left and Right; D-pad up or A: Up (turn); D-pad down or B:
    // Down (drop); Start: Enter; Back: Escape.
    std::vector<PadBinding> bindings = default_bindings();
    int dead_zone = kDefaultDeadZone;
    static std::vector<PadBinding> default_bindings();
    friend bool operator==(const PadConfig&, const PadConfig&) = default;
};

class Gamepads {
public:
    explicit Gamepads(PadConfig config = {});
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Opens every controller already plugged in (SDL sends an added event for those too).
    // Returns true when the event was a controller's; its key bytes go to out.
    bool handle(const SDL_Event& ev, std::vector<KeyByte>& out);
    // The window lost the keyboard: every key a pad holds goes up.
    void release_all(std::vector<KeyByte>& out);
    int open_count() const { return static_cast<int>(pads_.size()); }

private:
    void source(SDL_JoystickID pad, PadSource s, bool down, std::vector<KeyByte>& out);
    void axis(SDL_JoystickID pad, int axis, int value, std::vector<KeyByte>& out);
    void drop(SDL_JoystickID pad, std::vector<KeyByte>& out);
    const ScanCode* target_of(const PadSource& s) const;

    PadConfig config_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    // Which sources hold which keys, per pad: a key goes down with its first source and up with
    // its last, so a D-pad and a stick pushed the same way make one press.
    struct Held {
        SDL_JoystickID pad;
        PadSource source;
    };
    std::vector<Held> held_;
};

}  // namespace host
