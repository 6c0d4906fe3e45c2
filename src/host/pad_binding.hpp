// What a gamepad's buttons and stick directions send, in words every host and the settings file
// share: the standard controller's buttons and axes (numbered and named as SDL's game controller
// numbers and names them), each bound to the PC key it stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keymap.hpp"

namespace host {

// The standard controller's buttons and axes, in the window's controller library's numbering.
namespace pad {
enum Button : int {
    kA, kB, kX, kY, kBack, kGuide, kStart, kLeftStick, kRightStick, kLeftShoulder, kRightShoulder,
    kDpadUp, kDpadDown, kDpadLeft, kDpadRight, kMisc1, kPaddle1, kPaddle2, kPaddle3, kPaddle4, kTouchpad,
    kButtonCount
};
enum Axis : int { kLeftX, kLeftY, kRightX, kRightY, kLeftTrigger, kRightTrigger, kAxisCount };
}  // namespace pad

// A button, or one direction of an axis, of the standard controller.
struct PadSource {
    enum class Kind { Button, AxisMinus, AxisPlus };
    Kind kind = Kind::Button;
    int index = 0;  // a pad::Button or a pad::Axis
    friend bool operator==(const PadSource&, const PadSource&) = default;
};

// The controller's names ("a", "dpleft", "start"...) and an axis with its direction ("leftx-",
// "lefty+"); letters in either case.
std::optional<PadSource> pad_source_from_name(std::string_view name);
std::string pad_source_name(const PadSource& s);

struct PadBinding {
    PadSource source;
    ScanCode target;
    friend bool operator==(const PadBinding&, const PadBinding&) = default;
};

struct PadConfig {
    std::vector<PadBinding> bindings;
    int dead_zone = 0;   // of 32767: how far a stick goes before it counts
    // The button that opens the letter picker, by its name; empty: none does.
    std::string letters;
    // The declared defaults (host/choices.cpp): the D-pad and left stick move and turn, Start is
    // Enter, Back is Escape, and a dead zone in which a resting stick never moves a piece.
    PadConfig();
    struct Blank {};
    explicit PadConfig(Blank /*blank*/) {}  // no bindings at all
    static std::vector<PadBinding> default_bindings();
    friend bool operator==(const PadConfig&, const PadConfig&) = default;
};

}  // namespace host
