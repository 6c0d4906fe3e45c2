#include "host/web/web_host.hpp"

#include <emscripten.h>

#include "host/keymap.hpp"

namespace host {
namespace {
constexpr double kLongestRunMs = 40;  // a little over two frames of the page
}  // namespace

void WebHost::send(const KeyBytes& b, std::uint8_t ch) {
    for (std::uint8_t i = 0; i < b.n; ++i) queue_.emplace_back(b.bytes[i], i + 1 == b.n ? ch : std::uint8_t{0});
}

bool WebHost::browsers_key(int usage) const {
    constexpr int kF2 = 59, kF12 = 69, kLeftCtrl = 224, kLeftAlt = 226, kLeftGui = 227, kRightCtrl = 228, kRightAlt = 230,
                  kRightGui = 231;
    const bool browsers = (usage >= kF2 && usage <= kF12) || usage == kLeftCtrl || usage == kLeftAlt || usage == kLeftGui ||
                          usage == kRightCtrl || usage == kRightAlt || usage == kRightGui;
    return browsers && !(HeldKeys::known(usage) && bound_[static_cast<std::size_t>(usage)]);
}

bool WebHost::key(std::string_view code, bool down, std::uint8_t ch) {
    const auto usage = usage_from_web_code(code);
    if (!usage || watching_ || browsers_key(*usage)) return false;
    const auto sc = set1_from_usb(*usage);
    if (!sc) return false;
    if (!HeldKeys::known(*usage)) return false;
    if (down) {
        if (!active_) return true;  // a key pressed while away waits for the page to come back
        held_.press(*usage);  // a repeat while held sends the make again, as the keyboard's typematic does
        // A bound key is the game key it stands for and then itself, as in the window.
        if (const auto& target = bound_[static_cast<std::size_t>(*usage)]) send(make_bytes(*target), 0);
        send(make_bytes(*sc), ch);
    } else if (held_.release(*usage)) {
        breaks(*usage);
    }
    return true;
}

void WebHost::breaks(int usage) {
    if (const auto sc = set1_from_usb(usage)) send(break_bytes(*sc), 0);
    if (const auto& target = bound_[static_cast<std::size_t>(usage)]) send(break_bytes(*target), 0);
}

void WebHost::type(char c) {
    if (!active_) return;
    if (next_typed_ == typed_.size()) {
        typed_.clear();
        next_typed_ = 0;
    }
    const std::int64_t tick = typed_.empty() ? ticks_ + 1 : typed_.back().tick + 1;
    // Backspace and Enter from the field come in the same line as the letters, never before one
    // still on its way.
    if (c == '\b' || c == '\r') {
        const ScanCode key = key_from_name(c == '\b' ? "backspace" : "enter")->key;
        for (const auto kind : {ScriptEvent::Kind::make, ScriptEvent::Kind::release}) {
            ScriptEvent& e = typed_.emplace_back();
            e.tick = kind == ScriptEvent::Kind::make ? tick : tick + 1;
            e.kind = kind;
            e.key = key;
            e.ch = kind == ScriptEvent::Kind::make ? static_cast<std::uint8_t>(c == '\b' ? 0x08 : 0x0D) : 0;
        }
        return;
    }
    add_typed_char(c, tick, typed_);
}

void WebHost::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) {
        clock_.resume();
        return;
    }
    clock_.pause();
    held_.release_all([this](int usage) { breaks(usage); });
}

void WebHost::play(std::vector<ScriptEvent> events) { player_.emplace(std::move(events)); }

void WebHost::watch(std::vector<ScriptEvent> events) {
    player_.emplace(std::move(events));
    watching_ = true;
}

std::uint64_t WebHost::next_input_us() const {
    // A replay runs on the virtual clock, poll by poll, as pipewell-replay does: nothing to bound.
    if (!watching_ || !player_) return UINT64_MAX;
    return player_->next_us().value_or(UINT64_MAX);
}

void WebHost::before_nap(pc::Machine& m) {
    last_yield_ms_ = emscripten_get_now();  // the nap to come gives the page its thread
    // The picture as it stands goes to the page before the machine sleeps on it.
    if (frame_due_ != nullptr && picture_.differs(m.frame())) frame_due_();
}

void WebHost::on_idle_poll(pc::Machine& m) {
    // Away: the machine waits here, its clock stopped, the page's thread free.
    while (!active_ && !stop_) emscripten_sleep(100);
    if (stop_) throw Stopped{};
    table_notices_.poll();
    // A machine behind the page's clock (a recording watched fast, a page that stalled) runs
    // without a nap; it still gives the page a moment now and then to draw and to take keys.
    if (const double now = emscripten_get_now(); now - last_yield_ms_ > kLongestRunMs) {
        emscripten_sleep(0);
        last_yield_ms_ = emscripten_get_now();
    }
    if (clock_.naps() != seen_naps_) {
        seen_naps_ = clock_.naps();
        if (frame_due_ != nullptr && picture_.differs(m.frame())) frame_due_();
    }
    ticks_ = m.ticks();
    if (watching_) clock_.measure();
    // A recording's pictures are the player's to save, not the page's: its shot lines pass.
    if (player_) player_->fire_due(m, [](const std::string&) {});
    while (next_typed_ < typed_.size() && typed_[next_typed_].tick <= ticks_) fire(typed_[next_typed_++], m);
    const auto deliver = [&m](std::uint8_t byte, std::uint8_t ch) { m.push_key_byte(byte, ch); };
    if (assist_.on()) {
        for (const auto& [byte, ch] : queue_) assist_.push(byte, ch);
        assist_.pass(m.now_us(), deliver);
    } else {
        for (const auto& [byte, ch] : queue_) deliver(byte, ch);
    }
    queue_.clear();
}

void WebHost::fire(const ScriptEvent& e, pc::Machine& m) {
    if (e.kind == ScriptEvent::Kind::make) send(make_bytes(e.key), e.ch);
    else if (e.kind == ScriptEvent::Kind::release) send(break_bytes(e.key), 0);
    else if (e.kind == ScriptEvent::Kind::quit) m.request_quit();
}

}  // namespace host
