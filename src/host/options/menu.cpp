/*
 * Turns keys, pad buttons and taps into moves and edits on the options screen's values. Input is
 * first read according to the mode: a pending wait or question takes it, otherwise it becomes a
 * command that browse carries out on the current line. Accepting a binding line starts a wait, and
 * the next fitting press goes to bind_key or bind_pad, which write to the line and slot chosen
 * before the wait. Edits made here end in touched(), which raises the flags the host collects
 * through take_changes and take_redraw.
 */
#include "host/options/menu.hpp"

#include <algorithm>

namespace host::options {
namespace {

// Keys that steer the screen itself, by USB usage.
constexpr int kUp = 82, kDown = 81, kLeft = 80, kRight = 79, kEnter = 40, kPadEnter = 88, kEscape = 41,
              kBackspace = 42, kTab = 43, kSpace = 44, kDelete = 76, kPageUp = 75, kPageDown = 78, kF1 = 58;

// The order here is the order change() steps through, and its arithmetic counts on exactly three
// entries.
constexpr ScaleMode kScales[] = {ScaleMode::Sharp, ScaleMode::Nearest, ScaleMode::Integer};

std::string quote_key(int usage) { return key_label(usage); }

}  // namespace

// The lists stand in GameKey order, the same order as the rows of the game key table: left, right,
// turn, drop, enter, escape.
std::array<std::vector<std::string>, kGameKeys> Values::default_pad() {
    return {{{"dpleft", "leftx-"}, {"dpright", "leftx+"}, {"dpup", "a"}, {"dpdown", "b"}, {"start"}, {"back"}}};
}

std::string_view page_title(Page p) {
    switch (p) {
    case Page::General: return "General";
    case Page::Keys: return "Keys";
    case Page::Pad: return "Pad";
    }
    return "";
}

// Positions in this list are what line_ and Hit::index count, so the menu and whoever draws it
// must use the same list. The length varies: General has six lines, or seven when the host has a
// record setting.
std::vector<Line> lines_of(Page p, const Values& v) {
    std::vector<Line> out;
    switch (p) {
    case Page::General:
        for (Item i : {Item::Fullscreen, Item::Scale, Item::Aspect, Item::PauseAway, Item::TapAssist}) out.push_back({i});
        if (v.record) out.push_back({Item::Record});
        break;
    case Page::Keys:
        for (int k = 0; k < kGameKeys; ++k) out.push_back({Item::BindKey, static_cast<GameKey>(k)});
        break;
    case Page::Pad:
        for (int k = 0; k < kGameKeys; ++k) out.push_back({Item::BindPad, static_cast<GameKey>(k)});
        out.push_back({Item::Letters});
        out.push_back({Item::DeadZone});
        break;
    }
    out.push_back({Item::Defaults});
    return out;
}

// Opening an open screen changes nothing, so a wait in progress is not lost. Page, line and slot
// are left alone, so the screen comes back where it was closed.
void Menu::open() {
    if (open_) return;
    open_ = true;
    mode_ = Mode::Browse;
    say("");
}

// Resetting the mode drops a pending wait or question, so it cannot take the first press after the
// screen opens again.
void Menu::close() {
    open_ = false;
    mode_ = Mode::Browse;
    redraw_ = true;
}

void Menu::say(std::string text, bool warning) {
    message_ = std::move(text);
    warning_ = warning;
    redraw_ = true;
}

void Menu::key(int usage) {
    if (!open_) return;
    if (mode_ == Mode::WaitKey) {
        if (usage == kEscape) {
            mode_ = Mode::Browse;
            return say("Nothing bound");
        }
        // A refused key leaves the mode at WaitKey, so the next press is tried again. This is also
        // why F1 does not close the screen during this wait.
        if (host_key(usage)) return say(key_label(usage) + " is kept by the window: choose another key", true);
        if (!bindable_key(usage)) return say(key_label(usage) + " cannot be kept in the settings: choose another key", true);
        return bind_key(usage);
    }
    // The keyboard can only cancel here; other keys are swallowed and the wait goes on. F1 ends
    // the wait but leaves the screen open.
    if (mode_ == Mode::WaitPad) {
        if (usage == kEscape || usage == kF1) {
            mode_ = Mode::Browse;
            say("Nothing bound");
        }
        return;
    }
    // Confirm gets this far too: a key with a command answers the question in command(), F1 closes
    // the screen and drops it, and a key without a command leaves it standing.
    switch (usage) {
    case kUp: return command(Command::Up);
    case kDown: return command(Command::Down);
    case kLeft: return command(Command::Left);
    case kRight: return command(Command::Right);
    case kEnter: case kPadEnter: case kSpace: return command(Command::Accept);
    case kEscape: return command(Command::Back);
    case kBackspace: case kDelete: return command(Command::Clear);
    case kTab: case kPageDown: return command(Command::NextPage);
    case kPageUp: return command(Command::PrevPage);
    case kF1: return close();
    default: return;
    }
}

void Menu::pad(std::string_view s) {
    if (!open_) return;
    if (mode_ == Mode::WaitPad) {
        // Guide cancels instead of being bound, so a player holding only the pad has a way out of
        // the wait.
        if (pad_host_source(s)) {
            mode_ = Mode::Browse;
            return say("Nothing bound");
        }
        return bind_pad(s);
    }
    if (mode_ == Mode::WaitKey) {  // at the pad, not at the keyboard: nothing to wait for
        mode_ = Mode::Browse;
        return say("Nothing bound");
    }
    if (s == "guide") return close();
    if (s == "dpup" || s == "lefty-") return command(Command::Up);
    if (s == "dpdown" || s == "lefty+") return command(Command::Down);
    if (s == "dpleft" || s == "leftx-") return command(Command::Left);
    if (s == "dpright" || s == "leftx+") return command(Command::Right);
    if (s == "a") return command(Command::Accept);
    if (s == "b" || s == "back") return command(Command::Back);
    if (s == "x") return command(Command::Clear);
    if (s == "rightshoulder") return command(Command::NextPage);
    if (s == "leftshoulder") return command(Command::PrevPage);
}

void Menu::tap(const Hit& h) {
    if (!open_) return;
    if (mode_ == Mode::Confirm && (h.kind == Hit::Kind::Yes || h.kind == Hit::Kind::No)) {
        mode_ = Mode::Browse;
        if (h.kind == Hit::Kind::Yes) return restore_defaults();
        return say("Kept as it was");
    }
    if (mode_ != Mode::Browse) {  // a tap anywhere else is a change of mind
        // The mode is read before it is reset, because the message depends on what was given up.
        const bool confirming = mode_ == Mode::Confirm;
        mode_ = Mode::Browse;
        return say(confirming ? "Kept as it was" : "Nothing bound");
    }
    switch (h.kind) {
    case Hit::Kind::Outside:
    case Hit::Kind::Close: return close();
    case Hit::Kind::Tab:
        // set_page leaves line_ alone, so it is moved to the tab strip here; an old line number
        // could lie past the end of a shorter page.
        set_page(h.index);
        line_ = -1;
        return;
    case Hit::Kind::Line: {
        const auto ls = lines();
        if (h.index < 0 || h.index >= static_cast<int>(ls.size())) return;
        line_ = h.index;
        // Lines without bindings have one slot, so the clamp gives 0 there whatever the hit says.
        slot_ = std::clamp(h.slot, 0, slots_on(ls[static_cast<std::size_t>(line_)]) - 1);
        redraw_ = true;
        const Line& l = ls[static_cast<std::size_t>(line_)];
        // accept() only shows a hint for the dead zone, so a tap steps it upward here.
        if (l.item == Item::Scale || l.item == Item::DeadZone) return change(l, +1);
        return accept(l);
    }
    default: return;
    }
}

// Wraps round at both ends. The second addition is needed because % keeps the minus sign: from
// General, -1 gives (-1 + 3) % 3 = 2, which is Pad. The caller must see to it that line_ fits the
// new page.
void Menu::set_page(int p) {
    page_ = static_cast<Page>(((p % kPages) + kPages) % kPages);
    slot_ = 0;
    say("");
}

// While the question stands, Accept means yes and any other command means no. The command is used
// up by the answer, so an arrow does not also move the line.
void Menu::command(Command c) {
    if (mode_ == Mode::Confirm) {
        mode_ = Mode::Browse;
        if (c == Command::Accept) return restore_defaults();
        return say("Kept as it was");
    }
    browse(c);
}

// Cases that break share the slot fix and the cleared message at the end; cases that return have
// set their own message or need none.
void Menu::browse(Command c) {
    const auto ls = lines();
    const int n = static_cast<int>(ls.size());
    switch (c) {
    case Command::Up:
        line_ = line_ < 0 ? n - 1 : line_ - 1;
        break;
    case Command::Down:
        line_ = line_ >= n - 1 ? -1 : line_ + 1;
        break;
    case Command::NextPage: set_page(static_cast<int>(page_) + 1); line_ = std::min(line_, static_cast<int>(lines().size()) - 1); return;
    case Command::PrevPage: set_page(static_cast<int>(page_) - 1); line_ = std::min(line_, static_cast<int>(lines().size()) - 1); return;
    case Command::Back: return close();
    case Command::Left:
    case Command::Right: {
        const int step = c == Command::Left ? -1 : +1;
        if (line_ < 0) {
            set_page(static_cast<int>(page_) + step);
            return;
        }
        const Line& l = ls[static_cast<std::size_t>(line_)];
        // Binding lines use left and right to choose a slot, stopping at the ends; other lines use
        // them to change the value.
        if (slots_on(l) > 1) {
            slot_ = std::clamp(slot_ + step, 0, kSlots - 1);
            break;
        }
        return change(l, step);
    }
    case Command::Accept:
        if (line_ < 0) {  // on the tab strip: into the page
            line_ = 0;
            break;
        }
        return accept(ls[static_cast<std::size_t>(line_)]);
    case Command::Clear:
        if (line_ >= 0) clear(ls[static_cast<std::size_t>(line_)]);
        return;
    }
    // Coming from the second slot of a binding line to a line with one slot, slot_ drops from 1 to
    // 0.
    if (line_ >= 0) slot_ = std::min(slot_, slots_on(ls[static_cast<std::size_t>(line_)]) - 1);
    say("");
}

// The step's direction matters only for the scale and the dead zone; switches flip either way.
// Items without a value to step, such as Letters and Defaults, return before touched(), so the
// host is not told of a change.
void Menu::change(const Line& l, int step) {
    Values& v = values_;
    switch (l.item) {
    case Item::Fullscreen: v.fullscreen = !v.fullscreen; break;
    case Item::Aspect: v.view.aspect = !v.view.aspect; break;
    case Item::PauseAway: v.pause_on_focus_loss = !v.pause_on_focus_loss; break;
    case Item::TapAssist: v.tap_assist = !v.tap_assist; break;
    case Item::Record: v.record = !v.record.value_or(false); break;
    case Item::Scale: {
        // The search stops at the last entry even without a match, so the index stays in range.
        // Adding 3 before the remainder keeps a step left from the first entry positive: (0 - 1 +
        // 3) % 3 = 2.
        int i = 0;
        while (kScales[i] != v.view.scale && i < 2) ++i;
        v.view.scale = kScales[(i + step + 3) % 3];
        break;
    }
    case Item::DeadZone: {
        // To the next whole step, so a hand-written 8500 goes to 9000 or 8000.
        const int from = v.dead_zone;
        // Taking 1 off before dividing makes a value already on a step move down: 8000 gives 7999
        // / 1000 = 7, so 7000, where a plain division would stay at 8000.
        int to = step > 0 ? (from / kDeadZoneStep + 1) * kDeadZoneStep : ((from - 1) / kDeadZoneStep) * kDeadZoneStep;
        to = std::clamp(to, kDeadZoneStep, 32000);
        // At the limit the clamp gives back the old value, 32000 to 33000 to 32000, and nothing is
        // reported to the host.
        if (to == from) return say(step > 0 ? "As far as it goes" : "As small as it goes");
        v.dead_zone = to;
        break;
    }
    default: return;
    }
    // A game is recorded from its start: the choice counts from the next start of the program.
    say(l.item == Item::Record ? (*v.record ? "Games are recorded from the next start" : "No recordings from the next start") : "");
    touched();
}

// Bindings only start a wait here; line_ and slot_ must stay put until the press arrives, since
// bind_key and bind_pad find their target through them. The modes ensure this by taking input
// before it can move the line.
void Menu::accept(const Line& l) {
    switch (l.item) {
    case Item::BindKey:
        mode_ = Mode::WaitKey;
        return say("Press a key for " + std::string(game_key_label(l.key)) + " (Esc: cancel)");
    case Item::BindPad:
    case Item::Letters:
        mode_ = Mode::WaitPad;
        return say("Press a pad button for " + std::string(l.item == Item::Letters ? "Letters" : game_key_label(l.key)) +
                   " (Guide or Esc: cancel)");
    case Item::Defaults:
        mode_ = Mode::Confirm;
        return say("Put this page back to its defaults?", true);
    case Item::DeadZone: return say("Left and right change it");
    default: return change(l, +1);
    }
}

void Menu::clear(const Line& l) {
    if (l.item == Item::BindKey || l.item == Item::BindPad) {
        const auto k = static_cast<std::size_t>(l.key);
        bool gone = false;
        if (l.item == Item::BindKey && slot_ < static_cast<int>(values_.keys[k].size())) {
            // Later entries move up: clearing slot 0 of three keys leaves the second and third in
            // the two slots shown, so a key hidden until now can appear.
            values_.keys[k].erase(values_.keys[k].begin() + slot_);
            gone = true;
        }
        if (l.item == Item::BindPad && slot_ < static_cast<int>(values_.pad[k].size())) {
            values_.pad[k].erase(values_.pad[k].begin() + slot_);
            gone = true;
        }
        if (!gone) return say("Nothing to clear");
        say("Cleared");
        return touched();
    }
    // With no letters button set, the controller skips its test for the picker. Items that cannot
    // be cleared fall through without a message.
    if (l.item == Item::Letters && !values_.letters.empty()) {
        values_.letters.clear();
        say("No pad button opens the letters now");
        touched();
    }
}

// Expects a key that has passed the tests in key(), and line_ on a binding line. The key is stored
// even if it clashes with another game key's own key; the player is warned, not refused.
void Menu::bind_key(int usage) {
    mode_ = Mode::Browse;
    const Line l = lines()[static_cast<std::size_t>(line_)];
    const auto k = static_cast<std::size_t>(l.key);
    const std::string name = quote_key(usage), here(game_key_label(l.key));
    if (usage == game_key_usage(l.key)) return say(name + " is " + here + "'s own key");
    auto& mine = values_.keys[k];
    if (std::find(mine.begin(), mine.end(), usage) != mine.end()) return say(name + " is already " + here + "'s");
    std::string note;
    // A key sends one game key: taken from another, it moves here.
    for (int other = 0; other < kGameKeys; ++other) {
        // The key is known not to be in the target's list by now, so the erase never shifts the
        // slot about to be written.
        auto& list = values_.keys[static_cast<std::size_t>(other)];
        const auto it = std::find(list.begin(), list.end(), usage);
        if (it == list.end()) continue;
        list.erase(it);
        note = name + " moved from " + std::string(game_key_label(static_cast<GameKey>(other))) + " to " + here;
    }
    // A filled slot is replaced and its old key dropped. An empty slot appends, so choosing slot 1
    // on an empty list puts the key in slot 0.
    if (slot_ < static_cast<int>(mine.size()))
        mine[static_cast<std::size_t>(slot_)] = usage;
    else
        mine.push_back(usage);
    touched();
    // Own keys are fixed and cannot be moved, so this overlap stays. The warning takes the place
    // of a note about a move.
    for (int other = 0; other < kGameKeys; ++other)
        if (game_key_usage(static_cast<GameKey>(other)) == usage)
            return say("Clash: " + name + " is " + std::string(game_key_label(static_cast<GameKey>(other))) +
                           "'s own key and now " + here + " too",
                       true);
    say(note.empty() ? name + " is " + here + "'s now" : note);
}

void Menu::bind_pad(std::string_view source) {
    mode_ = Mode::Browse;
    const Line l = lines()[static_cast<std::size_t>(line_)];
    const std::string name = pad_label(source), src(source);
    if (l.item == Item::Letters) {
        // Stick and trigger names end in their direction, as in leftx- or lefttrigger+, and plain
        // buttons do not.
        if (!src.empty() && (src.back() == '-' || src.back() == '+')) {
            mode_ = Mode::WaitPad;  // a stick or trigger would open it at every push
            return say("The letters take a button: press one", true);
        }
        values_.letters = src;
        touched();
        // The game key keeps its binding, but Controller::pad_down tests the letters button before
        // letting a press through, so the picker gets it.
        for (int other = 0; other < kGameKeys; ++other) {
            const auto& list = values_.pad[static_cast<std::size_t>(other)];
            if (std::find(list.begin(), list.end(), src) != list.end())
                return say("Clash: " + name + " is " + std::string(game_key_label(static_cast<GameKey>(other))) + "'s too", true);
        }
        return say(name + " opens the letters now");
    }
    const auto k = static_cast<std::size_t>(l.key);
    const std::string here(game_key_label(l.key));
    auto& mine = values_.pad[k];
    if (std::find(mine.begin(), mine.end(), src) != mine.end()) return say(name + " is already " + here + "'s");
    std::string note;
    // As with keys, a source serves one game key at a time, so it is taken from the others before
    // it is stored.
    for (int other = 0; other < kGameKeys; ++other) {
        auto& list = values_.pad[static_cast<std::size_t>(other)];
        const auto it = std::find(list.begin(), list.end(), src);
        if (it == list.end()) continue;
        list.erase(it);
        note = name + " moved from " + std::string(game_key_label(static_cast<GameKey>(other))) + " to " + here;
    }
    if (slot_ < static_cast<int>(mine.size()))
        mine[static_cast<std::size_t>(slot_)] = src;
    else
        mine.push_back(src);
    touched();
    if (src == values_.letters) return say("Clash: " + name + " opens the letters too", true);
    say(note.empty() ? name + " is " + here + "'s now" : note);
}

// Resets the page shown and leaves the other pages as they are. The defaults are those of a fresh
// Values, not what the program started with.
void Menu::restore_defaults() {
    const Values d;
    switch (page_) {
    case Page::General:
        values_.fullscreen = d.fullscreen;
        values_.view = d.view;
        values_.pause_on_focus_loss = d.pause_on_focus_loss;
        values_.tap_assist = d.tap_assist;
        if (values_.record) values_.record = false;
        break;
    case Page::Keys: values_.keys = d.keys; break;
    case Page::Pad:
        values_.pad = d.pad;
        values_.letters = d.letters;
        values_.dead_zone = d.dead_zone;
        break;
    }
    say("Back to the defaults");
    touched();
}

// Compares with the other game keys' own keys, not with their extra ones, since bind_key keeps
// those apart. A slot beyond the list is empty and counts as no clash.
bool Menu::key_clashes(GameKey k, int slot) const {
    const auto& list = values_.keys[static_cast<std::size_t>(k)];
    if (slot < 0 || slot >= static_cast<int>(list.size())) return false;
    const int usage = list[static_cast<std::size_t>(slot)];
    for (int other = 0; other < kGameKeys; ++other)
        if (static_cast<GameKey>(other) != k && game_key_usage(static_cast<GameKey>(other)) == usage) return true;
    return false;
}

bool Menu::pad_clashes(GameKey k, int slot) const {
    const auto& list = values_.pad[static_cast<std::size_t>(k)];
    if (slot < 0 || slot >= static_cast<int>(list.size())) return false;
    return !values_.letters.empty() && list[static_cast<std::size_t>(slot)] == values_.letters;
}

// The Letters line's side of the clash. It searches whole lists, so a binding beyond the two slots
// shown counts as well.
bool Menu::letters_clash() const {
    for (const auto& list : values_.pad)
        if (std::find(list.begin(), list.end(), values_.letters) != list.end()) return true;
    return false;
}

}  // namespace host::options
