// Where a window's thread and the machine's thread meet. The machine comes here at every idle
// poll; the window leaves keys, pauses, a quit and frame requests for it, and takes the frames it
// leaves. Nothing here knows of any window library, so the hand-over is tested on its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/frame.hpp"
#include "host/script.hpp"
#include "host/keymap.hpp"
#include "host/notice.hpp"
#include "host/tap_assist.hpp"
#include "pc/pc.hpp"

namespace host {

class Bridge final : public pc::Host {
public:
    explicit Bridge(pc::RealClock& clock) : clock_(clock) {}
    // Sideways taps go through the tap assist from the machine's next poll on (once the taps it
    // still holds back are through, so no key is left down).
    void set_tap_assist(bool on);
    // Before the machine starts: where pictures go. On the machine's thread, at an idle poll, with
    // the screen as the machine has it and the moment; file is the name a recording gives the
    // picture, empty for one the player asked for (F12).
    using ShotHandler = std::function<void(const Frame& picture, std::uint64_t us, const std::string& file)>;
    void set_shot_handler(ShotHandler h) { on_shot_ = std::move(h); }
    // Before the machine starts: watching a recording. The machine takes its keys (and the
    // window's closing) from the player alone; the window's keys never reach it.
    void watch(ScriptPlayer* player) { player_ = player; }
    // Before the machine starts: the machine looks every few milliseconds of its time whether what
    // it shows has changed and leaves each new picture; on_frame is called (on the machine's
    // thread) for the first new picture after arm_nudge(), so that a window sleeps while nothing
    // changes, and is not woken for frames it will take at its next present anyway.
    void watch_frames(std::function<void()> on_frame) { on_frame_ = std::move(on_frame); }
    // The next new picture calls on_frame; true (and no call) when one is already waiting.
    bool arm_nudge();

    // ---- the window's side
    // Hands the keys over (keys is left empty) and wakes the machine from a nap for them.
    void send_keys(std::vector<KeyByte>& keys);
    // The machine stops at its next poll, its clock stopped, until resume() or quit().
    void pause();
    void resume();
    // The game's quit handler runs at the machine's next poll, paused or not.
    void quit();
    // The screen as the machine has it at its next poll goes to the shot handler, so that the
    // picture is that of one moment of the machine's own, which a recording can name.
    void request_shot();
    // The host's clock runs at `factor` times real time for the machine from now (watching).
    void set_speed(double factor) { clock_.set_speed(factor); }
    // The machine leaves a frame at its next poll.
    void request_frame() { want_frame_.store(true, std::memory_order_release); }
    // The newest frame the machine left since the last take; false when there is none.
    bool take_frame(Frame& out);
    // A frame is waiting to be taken.
    bool frame_waiting() const { return waiting_.load(); }

    // ---- the machine's side
    void before_nap(pc::Machine& m) override;
    void on_idle_poll(pc::Machine& m) override;
    std::uint64_t next_input_us() const override;

private:
    void leave_frame(const pc::FrameView& v);

    pc::RealClock& clock_;
    TableNotices table_notices_;  // the game's word that its table is not saved, over the picture
    std::mutex mu_;
    std::condition_variable cv_;
    std::atomic<bool> attention_{false};  // keys, a pause or a quit are waiting for the machine
    std::atomic<bool> want_frame_{false};
    std::atomic<int> shots_wanted_{0};
    std::vector<KeyByte> keys_;
    std::vector<KeyByte> taken_;  // the machine thread's own
    bool paused_ = false;
    bool quit_ = false;
    bool quit_sent_ = false;
    TapAssist assist_;  // the machine thread's own
    std::optional<bool> assist_wanted_;  // under mu_
    Frame frame_;
    bool frame_new_ = false;
    ShotHandler on_shot_;          // the machine thread's own
    ScriptPlayer* player_ = nullptr;
    Frame shot_;                   // the machine thread's own
    std::function<void()> on_frame_;
    std::atomic<bool> waiting_{false};  // frame_new_, readable without the lock
    std::atomic<bool> armed_{false};    // the next new frame calls on_frame
    std::uint64_t next_look_us_ = 0;  // the machine thread's own
    std::uint64_t look_every_poll_until_us_ = 0;  // the machine thread's own
    const pc::Machine* machine_ = nullptr;        // the machine thread's own: the one polling
};

}  // namespace host
