// The window's side of a game in a window: SDL's events become keys for the machine, pauses
// and a quit; frames the machine leaves are shown at the display's pace.
#pragma once

#include <SDL.h>

#include <atomic>
#include <string>
#include <vector>

#include "host/bridge.hpp"
#include "host/frame.hpp"
#include "host/geometry.hpp"
#include "host/keymap.hpp"
#include "host/options/config.hpp"
#include "host/options/controller.hpp"
#include "host/sdl/gamepad.hpp"
#include "host/sdl/keeper.hpp"
#include "host/sdl/keyboard.hpp"
#include "host/sdl/presenter.hpp"
#include "host/window_config.hpp"

namespace host {

class WindowLoop {
public:
    // done: set by the machine's thread when the program has ended, with done_event pushed to
    // wake the loop; signal_event: a signal asked the game to end; frame_event: the machine left
    // a new picture (the bridge watching frames pushes it).
    WindowLoop(SDL_Window* window, Presenter& presenter, Bridge& bridge, std::atomic<bool>& done, Uint32 done_event,
               const WindowConfig& config, Uint32 signal_event, Uint32 frame_event);

    // The window's own size, and its frame's place, when last it was not fullscreen.
    Size windowed_size() const { return windowed_; }
    std::optional<int> watch_asked() const { return watch_; }
    bool closed() const { return closing_; }
    int windowed_x() const { return windowed_x_; }
    int windowed_y() const { return windowed_y_; }

    // Until the program has ended.
    void run();

private:
    // How long the loop may sleep for an event, in milliseconds (0: not at all).
    int wait_ms();
    // Until the notice over the picture is to change (at most a second).
    int notice_wait_ms() const;
    // A new frame is waiting that may answer keys just sent.
    bool answers_keys() const;
    void handle(const SDL_Event& ev);
    void window_event(const SDL_WindowEvent& w);
    void note_windowed();
    void update_cursor();
    void key_down(const SDL_KeyboardEvent& k);
    void update_pause();
    void close();
    void toggle_fullscreen();
    void tap(int x, int y);
    // What the options screen changed, applied at once and handed to config's keep.
    void apply_options();
    void keep_fullscreen();
    void screenshot();
    void watch_key(SDL_Scancode sc);
    void show_watch_state();
    // The notice to show now (notice.hpp): a new one, or none any more, draws the picture afresh.
    void update_notice();

    SDL_Window* window_;
    Presenter& presenter_;
    Bridge& bridge_;
    std::atomic<bool>& done_;
    Uint32 done_event_;
    Uint32 frame_event_;
    Uint32 signal_event_;
    WindowConfig config_;  // as the player has it now
    options::Controller options_;
    bool pause_on_focus_loss_;
    Keyboard keyboard_;
    Gamepads pads_;
    std::vector<KeyByte> keys_;
    std::vector<KeyByte> pad_keys_;
    Size windowed_;
    int windowed_x_ = 0, windowed_y_ = 0;
    Uint64 last_motion_ = 0;
    Presenter::Clock::time_point last_keys_{};  // when keys last went to the machine
    bool on_beat_ = false;  // frames are coming: the loop wakes at each present's time to look
    Presenter::Clock::time_point last_fresh_{};  // when a new frame was last presented
    bool cursor_shown_ = true;
    Frame shown_;
    bool focused_ = true;  // until the window system says otherwise, so a bare X server can play
    bool minimised_ = false;
    bool paused_ = false;
    bool closing_ = false;
    bool watching_ = false;
    bool watch_paused_ = false;
    int speed_ = 2;  // an index into the watching speeds, x1/4 to x8
    std::optional<int> watch_;  // the recording chosen to watch on the options screen
    std::string notice_;  // what the notice over the picture says, "" for none
    Keeper keeper_;       // the options saved off this thread; last, so it goes first
};

}  // namespace host
