// The options screen's model: what it shows and how keys, pad buttons and taps move through it.
// Host-neutral: the window and the page feed it the same events and draw it the same way, and
// each applies what changed at once and keeps it as its settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/choices.hpp"
#include "host/geometry.hpp"
#include "host/options/names.hpp"

namespace host::options {

inline constexpr int kSlots = 2;  // extra keys (or pad buttons) a game key shows and takes

// Everything the screen edits: the player's choices (a game key may hold more than two keys from a
// hand-edited file: the screen shows and edits the first two and keeps the rest).
struct Values : Choices {
    bool keeps_recordings = false;  // the host keeps recordings: their settings and page are offered
    std::vector<std::string> recordings;  // the Recordings page's lines, newest first
    Values() = default;
    Values(const Choices& c, bool keeps) : Choices(c), keeps_recordings(keeps) {}
    friend bool operator==(const Values&, const Values&) = default;
};

// One line of a page: a declared setting, or "Back to defaults" (no setting).
struct Line {
    const Setting* setting = nullptr;
    int recording = -1;  // on the Recordings page: which one (else a setting, or Back to defaults)
};
// The most lines a page shows at once: as many as there are rows. A longer list (the kept
// recordings) scrolls so the chosen line is always among them.
inline constexpr int kShownLines = 9;
// Whether the screen offers page p with these values (Recordings only where a host keeps them).
bool page_offered(Page p, const Values& v);
std::vector<Line> lines_of(Page p, const Values& v);

// What a tap on the drawn screen landed on (the view finds it from a point).
struct Hit {
    enum class Kind { Nothing, Outside, Tab, Close, Line, Yes, No };
    Kind kind = Kind::Nothing;
    int index = 0;  // the tab, or the line
    int slot = 0;   // on a binding line: which of its slots
    friend bool operator==(const Hit&, const Hit&) = default;
};

class Menu {
public:
    enum class Mode { Browse, WaitKey, WaitPad, Confirm };

    explicit Menu(Values v = {}) : values_(std::move(v)) {}

    bool is_open() const { return open_; }
    void open();
    void close();

    // The keyboard: a key went down, by USB usage (a repeat counts again). Every key is the
    // screen's while it is open.
    void key(int usage);
    // A pad's button, or a stick pushed past the dead zone, by the file's name for it.
    void pad(std::string_view source);
    // A click or a touch, on what the view says is at that point.
    void tap(const Hit& h);

    const Values& values() const { return values_; }
    // The host changed a setting itself (F11 toggled full screen): the screen shows it.
    void set_values(const Values& v) { values_ = v; }
    // True once after each change of the values: the host applies them and keeps them.
    // The recording the player chose to watch (Enter on the Recordings page), once.
    std::optional<int> take_watch() {
        const std::optional<int> w = watch_;
        watch_.reset();
        return w;
    }
    bool take_changes() {
        const bool c = changed_;
        changed_ = false;
        return c;
    }
    // True once after anything the screen shows changed: the host draws it again.
    bool take_redraw() {
        const bool r = redraw_;
        redraw_ = false;
        return r;
    }

    // What the view draws.
    Page page() const { return page_; }
    Mode mode() const { return mode_; }
    int line() const { return line_; }  // -1: the tab strip
    int top() const { return top_; }    // the first line shown
    int slot() const { return slot_; }
    // Asking "back to the defaults?": whether Yes (else No) is the answer Enter gives.
    bool confirm_yes() const { return confirm_yes_; }
    const std::string& message() const { return message_; }
    bool message_is_warning() const { return warning_; }
    // How many pads the host has open; -1 (as made): the host does not say.
    void set_pads(int count);
    // What the message lines show: the last message, else on the Pad page, with no pad
    // connected, that none is.
    std::string notice() const;
    bool notice_is_warning() const { return message_.empty() ? page_ == Page::Pad && pads_ == 0 : warning_; }
    std::vector<Line> lines() const { return lines_of(page_, values_); }
    // Whether a slot's key is also read as another game key (a key clash the game will feel).
    bool key_clashes(GameKey k, int slot) const;
    bool pad_clashes(GameKey k, int slot) const;
    bool letters_clash() const;

private:
    enum class Command { Up, Down, Left, Right, Accept, Back, Clear, NextPage, PrevPage, ScreenUp, ScreenDown };
    void command(Command c);
    void browse(Command c);
    void change(const Line& l, int step);
    void accept(const Line& l);
    void clear(const Line& l);
    void bind_key(int usage);
    void bind_pad(std::string_view source);
    void restore_defaults();
    void set_page(int p);
    void keep_line();
    void follow();
    void say(std::string text, bool warning = false);
    void touched() { changed_ = redraw_ = true; }
    static int slots_on(const Line& l) {
        return l.setting != nullptr && (l.setting->kind == Setting::Kind::keys || l.setting->kind == Setting::Kind::pad) ? kSlots : 1;
    }

    Values values_;
    bool open_ = false;
    Page page_ = Page::General;
    Mode mode_ = Mode::Browse;
    int line_ = 0;
    int top_ = 0;
    int held_line_ = -1;  // the line before a page without lines
    int slot_ = 0;
    bool confirm_yes_ = true;
    int pads_ = -1;
    std::string message_;
    bool warning_ = false;
    bool changed_ = false;
    bool redraw_ = false;
    std::optional<int> watch_;
};

}  // namespace host::options
