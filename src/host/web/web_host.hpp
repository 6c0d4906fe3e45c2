// The machine's host in a browser page. The page hands it key events and focus changes between
// the machine's idle polls (while the machine rests); the host gives them to the machine at its
// next idle poll, and holds the machine there while the page is hidden or unfocused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/script.hpp"
#include "host/held_keys.hpp"
#include "host/notice.hpp"
#include "host/tap_assist.hpp"
#include "host/web/picture.hpp"
#include "host/web/web_clock.hpp"
#include "pc/pc.hpp"

namespace host {

class WebHost final : public pc::Host {
public:
    // frame_due is called when the machine's screen has changed since the page last drew it; it
    // is looked at once after each nap, so the page draws only what is new.
    WebHost(WebClock& clock, WebPicture& picture, void (*frame_due)()) : clock_(clock), picture_(picture), frame_due_(frame_due) {}

    void on_idle_poll(pc::Machine& m) override;
    void before_nap(pc::Machine& m) override;
    // A watched recording's next key: the page's clock paces the machine, and a nap that ran past
    // that moment would hand the key in late and part the watch from the recorded game.
    std::uint64_t next_input_us() const override;

    // A key of the page went down or up; ch is the character it types (0 for none). False for keys
    // a PC keyboard does not have and for the browser's own (browsers_key), which the page leaves
    // to the browser.
    bool key(std::string_view code, bool down, std::uint8_t ch);
    // The browser's own keys, by USB usage: F2 to F12 (reload, full screen, find, the address bar,
    // the menu) and Ctrl, Alt and the system key, which the game never reads; F1 is the options'.
    // A key the player bound to a game key on the options' keys page is the game's after all.
    bool browsers_key(int usage) const;
    // A character typed on the page's text field (a phone's keyboard has no keys of its own):
    // the US key that types it is tapped, with Shift held around it where it needs it, one
    // character every two ticks as a typist's fingers would; '\b' is Backspace, '\r' Enter.
    void type(char c);
    // The page was hidden or lost the focus (false), or came back (true): while away the machine
    // stands still, its clock stopped, and every held key goes up so none sticks.
    void set_active(bool active);
    bool active() const { return active_; }
    // Touch's short taps: Left and Right held until the game has looked at them (see TapAssist).
    // Set again with the same choice (each time the options are applied), a tap still held for
    // the game is kept.
    void set_tap_assist(bool on) {
        if (on != assist_.on()) assist_ = TapAssist(on);
    }
    // From now on the key `usage` also sends `target`'s scan codes, the target first, as the
    // window's bound keys do; unbind_all forgets every binding.
    void bind(int usage, ScanCode target) {
        if (HeldKeys::known(usage)) bound_[static_cast<std::size_t>(usage)] = target;
    }
    void unbind_all() { bound_.fill(std::nullopt); }
    // A byte as the keyboard sends it (the letter picker's typing), at the machine's next poll.
    void push(std::uint8_t byte, std::uint8_t ch) {
        if (active_ && !watching_) queue_.emplace_back(byte, ch);
    }
    // Timed keys as a replay script gives them, fired at their moments on the page's own clock.
    void play(std::vector<ScriptEvent> events);
    // A recording watched: its keys are the only ones the machine gets.
    void watch(std::vector<ScriptEvent> events);
    bool watching() const { return watching_; }
    WebClock& clock() { return clock_; }
    // Ends the run at the machine's next idle poll, thrown from there as Stopped: no way out of
    // the game's own runs, nothing saved on the way.
    struct Stopped {};
    void stop() { stop_ = true; }

private:
    void send(const KeyBytes& b, std::uint8_t ch);
    void fire(const ScriptEvent& e, pc::Machine& m);

    WebClock& clock_;
    WebPicture& picture_;
    void (*frame_due_)();
    std::uint64_t seen_naps_ = 0;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> queue_;  // byte, character
    HeldKeys held_;
    std::array<std::optional<ScanCode>, HeldKeys::kUsages> bound_{};
    void breaks(int usage);
    bool active_ = true;
    std::optional<ScriptPlayer> player_;
    bool watching_ = false;
    bool stop_ = false;
    double last_yield_ms_ = 0;  // when the machine last gave the page its thread
    std::vector<ScriptEvent> typed_;  // the typing still to come, in tick order
    std::size_t next_typed_ = 0;
    std::int64_t ticks_ = 0;          // the machine's tick count at its last idle poll
    TapAssist assist_;
    TableNotices table_notices_;  // the game's word that its table is not saved, over the picture
};

}  // namespace host
