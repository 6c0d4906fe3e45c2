#include "host/sdl/gamepad.hpp"

#include <algorithm>
#include <cstdlib>

namespace host {
namespace {

void append(const KeyBytes& b, std::vector<KeyByte>& out) {
    for (std::uint8_t i = 0; i < b.n; ++i) out.push_back({b.bytes[i], 0});
}

}  // namespace

// The bindings are written in the controller library's own numbers.
static_assert(pad::kA == int{SDL_CONTROLLER_BUTTON_A} && pad::kBack == int{SDL_CONTROLLER_BUTTON_BACK} &&
              pad::kStart == int{SDL_CONTROLLER_BUTTON_START} && pad::kDpadUp == int{SDL_CONTROLLER_BUTTON_DPAD_UP} &&
              pad::kDpadRight == int{SDL_CONTROLLER_BUTTON_DPAD_RIGHT} && pad::kTouchpad == int{SDL_CONTROLLER_BUTTON_TOUCHPAD} &&
              pad::kButtonCount == int{SDL_CONTROLLER_BUTTON_MAX});
static_assert(pad::kLeftX == int{SDL_CONTROLLER_AXIS_LEFTX} && pad::kRightTrigger == int{SDL_CONTROLLER_AXIS_TRIGGERRIGHT} &&
              pad::kAxisCount == int{SDL_CONTROLLER_AXIS_MAX});

Gamepads::Gamepads(PadConfig config) : config_(std::move(config)) {
    config_.dead_zone = std::clamp(config_.dead_zone, 1, 32000);
}

Gamepads::~Gamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

bool Gamepads::handle(const SDL_Event& ev, std::vector<KeyByte>& out) {
    switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which);  // a device index here
        if (pad == nullptr) return true;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id) != 0)
            SDL_GameControllerClose(pad);  // already open: SDL counts the opens
        else
            pads_[id] = pad;
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        drop(ev.cdevice.which, out);  // an instance id here
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (pads_.count(ev.cbutton.which) == 0) return true;
        source(ev.cbutton.which, {PadSource::Kind::Button, ev.cbutton.button}, ev.type == SDL_CONTROLLERBUTTONDOWN, out);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        if (pads_.count(ev.caxis.which) == 0) return true;
        axis(ev.caxis.which, ev.caxis.axis, ev.caxis.value, out);
        return true;
    default:
        return false;
    }
}

void Gamepads::axis(SDL_JoystickID pad, int axis, int value, std::vector<KeyByte>& out) {
    // Past the dead zone a direction goes down; it comes up only well inside it again, so a
    // stick resting near the edge cannot chatter presses at the game.
    const int release_at = config_.dead_zone * 3 / 4;
    const auto is_held = [&](PadSource::Kind k) {
        return std::any_of(held_.begin(), held_.end(), [&](const Held& h) {
            return h.pad == pad && h.source == PadSource{k, axis};
        });
    };
    for (const PadSource::Kind k : {PadSource::Kind::AxisMinus, PadSource::Kind::AxisPlus}) {
        const int along = k == PadSource::Kind::AxisMinus ? -value : value;
        if (!is_held(k) && along > config_.dead_zone) source(pad, {k, axis}, true, out);
        else if (is_held(k) && along < release_at) source(pad, {k, axis}, false, out);
    }
}

const ScanCode* Gamepads::target_of(const PadSource& s) const {
    // A source bound twice counts with its first binding.
    for (const PadBinding& b : config_.bindings)
        if (b.source == s) return &b.target;
    return nullptr;
}

bool Gamepads::sending(const ScanCode& target) const {
    return std::any_of(held_.begin(), held_.end(), [&](const Held& h) {
        const ScanCode* t = h.sends ? target_of(h.source) : nullptr;
        return t != nullptr && *t == target;
    });
}

void Gamepads::source(SDL_JoystickID pad, PadSource s, bool down, std::vector<KeyByte>& out, bool forced) {
    const auto same = [&](const Held& h) { return h.pad == pad && h.source == s; };
    const auto it = std::find_if(held_.begin(), held_.end(), same);
    if (down == (it != held_.end())) return;  // no repeat storm: a held button says nothing more
    // Unbound and taken sources are held too, so that a stick resting past the dead zone is one
    // press for whoever takes it.
    const Take take = taker_ ? taker_(s, down) : Take::Game;
    const bool taken = take != Take::Game;
    if (down) {
        const ScanCode* target = taken ? nullptr : target_of(s);
        // A key goes down with its first source, so a D-pad and a stick pushed the same way make one press.
        if (target != nullptr && !sending(*target)) append(make_bytes(*target), out);
        held_.push_back({pad, s, target != nullptr});
    } else {
        const bool sent = it->sends;
        held_.erase(it);
        const ScanCode* target = target_of(s);
        if (target == nullptr || sending(*target)) return;
        if (sent) {
            append(break_bytes(*target), out);
        } else if (take == Take::Late && !forced) {
            // A press the taker held back until now (Back, waiting to see whether Start joins it).
            append(make_bytes(*target), out);
            append(break_bytes(*target), out);
        }
    }
}

void Gamepads::set_config(PadConfig config, std::vector<KeyByte>& out) {
    release_all(out);
    config_ = std::move(config);
    config_.dead_zone = std::clamp(config_.dead_zone, 1, 32000);
}

void Gamepads::drop(SDL_JoystickID pad, std::vector<KeyByte>& out) {
    std::vector<Held> mine;
    for (const Held& h : held_)
        if (h.pad == pad) mine.push_back(h);
    for (const Held& h : mine) source(pad, h.source, false, out, true);
    if (const auto it = pads_.find(pad); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
    }
}

void Gamepads::release_all(std::vector<KeyByte>& out) {
    while (!held_.empty()) {
        const Held h = held_.back();
        source(h.pad, h.source, false, out, true);
    }
}

}  // namespace host
