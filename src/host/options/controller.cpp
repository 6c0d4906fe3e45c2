#include "host/options/controller.hpp"

namespace host::options {
namespace {
constexpr int kF1 = 58;

// The keys that type a name on the keyboard: the letters, the digits, Backspace, space, Shift.
bool types_a_name(int usage) {
    constexpr int kA = 4, k0 = 39, kBackspace = 42, kSpace = 44, kLeftShift = 225, kRightShift = 229;
    return (usage >= kA && usage <= k0) || usage == kBackspace || usage == kSpace || usage == kLeftShift || usage == kRightShift;
}
}  // namespace

void Controller::pick(char c) {
    typist_.type(c);
    if (c == kPickEnter) picker_.close();  // OK: the name is done
}

void Controller::open_menu() {
    picker_.close();
    menu_.open();
}

bool Controller::key_down(int usage) {
    if (usage == kF1) {
        // F1 opens and closes; while waiting for a key it is refused by the screen, not a close.
        if (!f1_down_) {
            f1_down_ = true;
            if (!menu_.is_open()) open_menu();
            else menu_.key(usage);
        }
        return true;
    }
    if (!menu_.is_open()) {
        if (!types_a_name(usage)) picker_.close();  // the game's key: play goes on without it
        return false;
    }
    menu_.key(usage);
    return true;
}

bool Controller::key_up(int usage) {
    if (usage == kF1) {
        f1_down_ = false;
        return true;
    }
    return menu_.is_open();
}

bool Controller::pad_down(std::string_view s) {
    if (s == "back") back_held_ = true;
    if (s == "start") start_held_ = true;
    const bool chord = (s == "back" && start_held_) || (s == "start" && back_held_);
    if (!menu_.is_open() && (s == "guide" || chord)) {
        back_waiting_ = false;  // a chord's Back never reaches the game
        open_menu();
        return true;
    }
    if (menu_.is_open()) {
        menu_.pad(s);
        return true;
    }
    const Values& v = menu_.values();
    if (!v.pad.letters.empty() && s == v.pad.letters) {
        if (picker_.is_open()) picker_.close();
        else picker_.open();
        return true;
    }
    if (picker_.is_open()) {
        if (const char c = picker_.pad(s)) pick(c);
        return true;
    }
    // Back waits to be let go: Start before then makes it the screen's chord, not the game's key
    // (by default Escape, which would end the program before the chord was complete).
    if (s == "back") {
        back_waiting_ = true;
        return true;
    }
    return false;
}

bool Controller::pad_up(std::string_view s) {
    if (s == "start") start_held_ = false;
    if (s == "back") {
        back_held_ = false;
        // Let go alone: the game gets Back's press and its release now.
        if (back_waiting_) {
            back_waiting_ = false;
            return true;
        }
    }
    // A release the game heard the press of goes to it, so no key sticks down.
    return false;
}

bool Controller::tap(int x, int y, int w, int h) {
    if (menu_.is_open()) {
        menu_.tap(hit_menu(menu_, w, h, x, y));
        return true;
    }
    int col = 0, row = 0;
    if (picker_.is_open() && hit_picker(picker_, w, h, x, y, col, row)) {
        if (const char c = picker_.tap(col, row)) pick(c);
        return true;
    }
    return false;
}

void Controller::draw(const Canvas& c) const {
    if (menu_.is_open()) return draw_menu(menu_, c);
    draw_picker(picker_, c);
}

}  // namespace host::options
