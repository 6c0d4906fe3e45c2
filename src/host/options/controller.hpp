// The options screen and the letter picker as a host meets them: which keys, pad buttons and taps
// are theirs and never the game's, when the screen opens and closes, and what the picker types.
// The host does the rest: it pauses the machine while the screen is open (as when the window is
// away), applies and keeps what changed, and draws both over the picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/options/menu.hpp"
#include "host/options/picker.hpp"
#include "host/options/typist.hpp"
#include "host/options/view.hpp"

namespace host::options {

class Controller {
public:
    explicit Controller(Values v = {}) : menu_(std::move(v)) {}

    // A key of the keyboard went down or up, by USB usage: true when it is ours (F1, and every
    // key while the screen is open), and the game must not hear it.
    bool key_down(int usage);
    bool key_up(int usage);
    // A pad's button or stick direction (the settings file's names): true when it is ours. Guide
    // or Back with Start opens the screen; the letters button opens the picker; while either is
    // open every press is theirs. Back's press is held back until it is let go, so that Back then
    // Start opens the screen without the game hearing Back: pad_up("back") answers true when the
    // host is to give the game Back's press and release together now (not when a pad is lost or
    // the machine pauses: those let nothing through).
    bool pad_down(std::string_view source);
    bool pad_up(std::string_view source);
    // A click or touch at x, y of the picture (w x h): true when the screen or the picker took it.
    bool tap(int x, int y, int w, int h);

    bool menu_open() const { return menu_.is_open(); }
    bool picker_open() const { return picker_.is_open(); }
    // The picker opened by other means than the letters button (a touch button of the page's);
    // closed when the name entry is over. It closes of itself on OK (its Enter) and on any key
    // that goes to the game other than a name's letters, digits, space and Backspace.
    void open_picker(bool on_top) {
        if (menu_.is_open()) return;
        picker_.set_top(on_top);
        picker_.open();
    }
    void close_picker() { picker_.close(); }
    void open_menu();
    void close_menu() { menu_.close(); }

    const LetterPicker& picker() const { return picker_; }
    Menu& menu() { return menu_; }
    const Menu& menu() const { return menu_; }
    Typist& typist() { return typist_; }
    // True once after anything drawn changed.
    bool take_redraw() {
        const bool a = menu_.take_redraw(), b = picker_.take_redraw();
        return a || b;
    }
    // The screen over the picker over the picture.
    void draw(const Canvas& c) const;

private:
    void pick(char c);

    Menu menu_;
    LetterPicker picker_;
    Typist typist_;
    bool back_held_ = false, start_held_ = false, back_waiting_ = false;
    bool f1_down_ = false;
};

}  // namespace host::options
