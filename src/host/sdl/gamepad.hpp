// A gamepad as the PC keyboard: SDL's game controllers (with SDL's own database of pads, plugged
// in and out at any time) give the very same make and break bytes as the keys they stand for.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <vector>

#include "host/keymap.hpp"
#include "host/pad_binding.hpp"
#include "host/sdl/keyboard.hpp"

namespace host {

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
    // Every press and release of a source is shown to the taker first. A press it takes (Ours)
    // sends the game nothing, nor does its release (the options screen and the letter picker take
    // theirs). A release it answers Late sends the game the press it held back and the release
    // together (Back, which waits to see whether Start joins it); a pad lost or the machine paused
    // lets nothing held back through.
    enum class Take { Game, Ours, Late };
    void set_taker(std::function<Take(const PadSource&, bool down)> taker) { taker_ = std::move(taker); }
    // New bindings from now on; every key a pad holds goes up first.
    void set_config(PadConfig config, std::vector<KeyByte>& out);

private:
    // forced: let go by the host (a pad lost, the machine paused), not by the player.
    void source(SDL_JoystickID pad, PadSource s, bool down, std::vector<KeyByte>& out, bool forced = false);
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
        bool sends;  // its press went to the game
    };
    std::vector<Held> held_;
    std::function<Take(const PadSource&, bool)> taker_;
    bool sending(const ScanCode& target) const;
};

}  // namespace host
