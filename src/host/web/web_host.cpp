#include "host/web/web_host.hpp"

#include <emscripten.h>

#include "host/keymap.hpp"

namespace host {
namespace {
// More than the polls of one pass of the game's frame loop (its looks at the clock and keys).
constexpr int kPollsToLook = 16;
}  // namespace

void WebHost::send(const KeyBytes& b, std::uint8_t ch) {
    for (std::uint8_t i = 0; i < b.n; ++i) queue_.emplace_back(b.bytes[i], i + 1 == b.n ? ch : std::uint8_t{0});
}

bool WebHost::key(std::string_view code, bool down, std::uint8_t ch) {
    const auto usage = usage_from_web_code(code);
    if (!usage) return false;
    const auto sc = set1_from_usb(*usage);
    if (!sc) return false;
    const auto u = static_cast<std::size_t>(*usage);
    if (u >= held_.size()) return false;
    if (down) {
        if (!active_) return true;  // a key pressed while away waits for the page to come back
        held_.set(u);  // a repeat while held sends the make again, as the keyboard's typematic does
        send(make_bytes(*sc), ch);
    } else if (held_.test(u)) {
        held_.reset(u);
        send(break_bytes(*sc), 0);
    }
    return true;
}

void WebHost::type(char c) {
    const auto k = us_key_for_char(c);
    const auto shift = set1_from_usb(usb::kLeftShift);
    if (!k || !shift || !active_) return;
    if (next_typed_ == typed_.size()) {
        typed_.clear();
        next_typed_ = 0;
    }
    const std::int64_t t = typed_.empty() ? ticks_ + 1 : typed_.back().tick + 1;
    const auto event = [&](std::int64_t tick, ScriptEvent::Kind kind, ScanCode key, std::uint8_t ch) {
        ScriptEvent e;
        e.tick = tick;
        e.kind = kind;
        e.key = key;
        e.ch = ch;
        typed_.push_back(e);
    };
    if (k->shift) event(t, ScriptEvent::Kind::make, *shift, 0);
    event(t, ScriptEvent::Kind::make, k->key, static_cast<std::uint8_t>(c));
    event(t + 1, ScriptEvent::Kind::release, k->key, 0);
    if (k->shift) event(t + 1, ScriptEvent::Kind::release, *shift, 0);
}

void WebHost::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) {
        clock_.resume();
        return;
    }
    clock_.pause();
    for (std::size_t u = 0; u < held_.size(); ++u) {
        if (!held_.test(u)) continue;
        held_.reset(u);
        if (const auto sc = set1_from_usb(static_cast<int>(u))) send(break_bytes(*sc), 0);
    }
}

void WebHost::play(std::vector<ScriptEvent> events) {
    script_ = std::move(events);
    next_ = 0;
}

void WebHost::before_nap(pc::Machine& m) {
    // The picture as it stands goes to the page before the machine sleeps on it.
    if (frame_due_ != nullptr && picture_.differs(m.frame())) frame_due_();
}

void WebHost::on_idle_poll(pc::Machine& m) {
    // Away: the machine waits here, its clock stopped, the page's thread free.
    while (!active_) emscripten_sleep(100);
    if (clock_.naps() != seen_naps_) {
        seen_naps_ = clock_.naps();
        if (frame_due_ != nullptr && picture_.differs(m.frame())) frame_due_();
    }
    ticks_ = m.ticks();
    while (next_ < script_.size() && script_[next_].tick <= ticks_) fire(script_[next_++], m);
    while (next_typed_ < typed_.size() && typed_[next_typed_].tick <= ticks_) fire(typed_[next_typed_++], m);
    const auto deliver = [&m](std::uint8_t byte, std::uint8_t ch) { m.push_key_byte(byte, ch); };
    const std::uint64_t now = m.now_us();
    if (assist_.on()) {
        // The page may keep the machine from polling for a while (a busy page, a slow frame):
        // the next poll then hands the game a new tick at once with the keys that waited, and
        // the game may look at the keys for that tick before or after it gets them. So the
        // assist sees a tick's time only once the game has run a frame's worth of polls in it.
        const std::uint64_t tick = pc::ticks_at_us(now);
        if (tick != pc::ticks_at_us(last_poll_us_)) polls_in_tick_ = 0;
        if (polls_in_tick_ < kPollsToLook) ++polls_in_tick_;
        const std::uint64_t seen = polls_in_tick_ >= kPollsToLook ? now : pc::tick_start_us(tick);
        for (const auto& [byte, ch] : queue_) assist_.push(byte, ch);
        assist_.pass(seen, deliver);
        // And while it holds a key back the machine keeps polling, rather than sleeping to its
        // next tick in one nap, so the game gets to look between the tick and the release.
        clock_.stay_awake(assist_.holding());
    } else {
        for (const auto& [byte, ch] : queue_) deliver(byte, ch);
    }
    last_poll_us_ = now;
    queue_.clear();
}

void WebHost::fire(const ScriptEvent& e, pc::Machine& m) {
    if (e.kind == ScriptEvent::Kind::make) send(make_bytes(e.key), e.ch);
    else if (e.kind == ScriptEvent::Kind::release) send(break_bytes(e.key), 0);
    else if (e.kind == ScriptEvent::Kind::quit) m.request_quit();
}

}  // namespace host
