/*
 * Runs the options screen as a small state machine over one set of values. Keys and pad buttons
 * become commands while browsing or confirming, but in the two waiting modes the next press is
 * bound, refused or taken as a cancel. Taps go to the line, tab or answer they hit. The lines of a
 * page are built afresh from the values on each use, so line_ is an index that must be brought
 * back into range whenever the page changes, with -1 standing for the tab strip. Edits go straight
 * into values_ and are followed by touched().
 */
#include "host/options/menu.hpp"

#include <algorithm>

namespace host::options {
namespace {

// Keys that steer the screen itself, by USB usage.
constexpr int kUp = 82, kDown = 81, kLeft = 80, kRight = 79, kEnter = 40, kPadEnter = 88, kEscape = 41,
              kBackspace = 42, kTab = 43, kSpace = 44, kDelete = 76, kPageUp = 75, kPageDown = 78, kF1 = 58;

using K = Setting::Kind;

std::string quote_key(int usage) { return key_label(usage); }

}  // namespace

bool page_offered(Page p, const Values& v) { return p != Page::Recordings || v.keeps_recordings; }

// Three sorts of line come out, told apart by their fields: a recording has a null setting and its
// index, a setting has its pointer, and the default-built one at the end of a settings page asks
// for the defaults. accept() relies on this.
std::vector<Line> lines_of(Page p, const Values& v) {
    std::vector<Line> out;
    if (p == Page::Recordings) {
        const int n = static_cast<int>(v.recordings.size());
        for (int i = 0; i < n; ++i) out.push_back({nullptr, i});
        return out;
    }
    for (const Setting* s : page_settings(p, v.keeps_recordings)) out.push_back({s});
    out.push_back({});  // back to the defaults
    return out;
}

// The page, line and slot are left as they were, so the screen opens where it was last closed;
// opening it twice does nothing, which keeps a pending wait or question alive.
void Menu::open() {
    if (open_) return;
    open_ = true;
    mode_ = Mode::Browse;
    say("");
}

// Dropping the mode here ends an unanswered wait or question, so the next opening cannot bind a
// stray press.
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

void Menu::set_pads(int count) {
    if (count == pads_) return;
    pads_ = count;
    if (open_) redraw_ = true;
}

std::string Menu::notice() const {
    if (message_.empty() && page_ == Page::Recordings) {
        const std::size_t n = values_.recordings.size();
        if (n == 0) return "No recordings kept: with Record games on, every game is kept";
        if (n > static_cast<std::size_t>(kShownLines)) {
            // top_ counts from 0 and the text from 1: with two recordings more than fit and top_
            // at 2, it reads from 3 to the very last.
            const std::size_t first = static_cast<std::size_t>(top_) + 1, last = std::min(n, first + kShownLines - 1);
            return std::to_string(first) + "-" + std::to_string(last) + " of " + std::to_string(n) + " recordings, newest first";
        }
        return message_;
    }
    if (!message_.empty() || page_ != Page::Pad || pads_ != 0) return message_;
    return "No pad is connected: plug one in to bind its buttons";
}

void Menu::key(int usage) {
    if (!open_) return;
    // The wait comes before the steering keys, so that arrows, Enter or Tab reach the binding
    // checks instead of moving the line. A refused key leaves the mode as it is, and the next
    // press is tried in its place.
    if (mode_ == Mode::WaitKey) {
        if (usage == kEscape) {
            mode_ = Mode::Browse;
            return say("Nothing bound");
        }
        if (host_key(usage)) return say(key_label(usage) + " is kept by the window: choose another key", true);
        if (!bindable_key(usage)) return say(key_label(usage) + " cannot be kept in the settings: choose another key", true);
        return bind_key(usage);
    }
    // The keyboard can only cancel here. F1 ends the wait without closing the screen; other keys
    // are swallowed.
    if (mode_ == Mode::WaitPad) {
        if (usage == kEscape || usage == kF1) {
            mode_ = Mode::Browse;
            say("Nothing bound");
        }
        return;
    }
    switch (usage) {
    case kUp: return command(Command::Up);
    case kDown: return command(Command::Down);
    case kLeft: return command(Command::Left);
    case kRight: return command(Command::Right);
    case kEnter: case kPadEnter: case kSpace: return command(Command::Accept);
    case kEscape: return command(Command::Back);
    case kBackspace: case kDelete: return command(Command::Clear);
    case kTab: return command(Command::NextPage);
    // Through the kept recordings a screenful at a time; elsewhere from page to page.
    case kPageDown: return command(page_ == Page::Recordings && !lines().empty() ? Command::ScreenDown : Command::NextPage);
    // With no recordings there is nothing to scroll, so the page keys still lead off the page.
    case kPageUp: return command(page_ == Page::Recordings && !lines().empty() ? Command::ScreenUp : Command::PrevPage);
    case kF1: return close();
    default: return;
    }
}

void Menu::pad(std::string_view s) {
    if (!open_) return;
    if (mode_ == Mode::WaitPad) {
        // The press that cancels is used up: it does not also close the screen or move the line.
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
        const bool confirming = mode_ == Mode::Confirm;
        mode_ = Mode::Browse;
        return say(confirming ? "Kept as it was" : "Nothing bound");
    }
    // Reached only while browsing, so a tap outside the screen first cancels a wait or a question
    // and closes only on the next tap.
    switch (h.kind) {
    case Hit::Kind::Outside:
    case Hit::Kind::Close: return close();
    case Hit::Kind::Tab:
        set_page(h.index);
        // set_page() leaves line_ alone, and the old index could lie past the end of the new page;
        // the tab strip is valid on every page.
        line_ = -1;
        return;
    case Hit::Kind::Line: {
        const auto ls = lines();
        if (h.index < 0 || h.index >= static_cast<int>(ls.size())) return;
        line_ = h.index;
        follow();
        slot_ = std::clamp(h.slot, 0, slots_on(ls[static_cast<std::size_t>(line_)]) - 1);
        redraw_ = true;
        const Line& l = ls[static_cast<std::size_t>(line_)];
        // Accepting a number only says how to change it, so a tap steps it forward here instead.
        if (l.setting != nullptr && (l.setting->kind == K::choice || l.setting->kind == K::number)) return change(l, +1);
        return accept(l);
    }
    default: return;
    }
}

void Menu::set_page(int p) {
    // Taken before page_ changes: comparing p with it tells which way the step went when a page
    // has to be passed over.
    const int from = static_cast<int>(page_);
    // p may be one off either end. For -1 the first remainder is -1, and adding kPages makes it
    // the last page; kPages itself gives 0.
    const auto wrapped = [](int n) { return static_cast<Page>(((n % kPages) + kPages) % kPages); };
    page_ = wrapped(p);
    top_ = 0;
    // A page this host does not offer is passed over, the way the step went.
    if (!page_offered(page_, values_)) page_ = wrapped(p < from ? p - 1 : p + 1);
    slot_ = 0;
    say("");
}

// The line stays where it was from page to page, as far as the page reaches; a page without
// lines (no recordings) holds it on the tab strip and gives it back on the next page.
void Menu::keep_line() {
    const int n = static_cast<int>(lines().size());
    if (n == 0) {
        if (line_ >= 0) held_line_ = line_;
        line_ = -1;
        return;
    }
    if (line_ < 0 && held_line_ >= 0) line_ = held_line_;
    held_line_ = -1;
    line_ = std::min(line_, n - 1);
    follow();
}

// The first line shown moves no further than it must to show the chosen one, and never past
// the end of the list.
void Menu::follow() {
    const int n = static_cast<int>(lines().size());
    // A line just below the shown ones moves top_ on by one, and a line above them becomes the
    // first shown.
    if (line_ >= 0) top_ = std::clamp(top_, line_ - kShownLines + 1, line_);
    // The inner max keeps the upper bound from falling below 0 on a short list, which std::clamp
    // does not allow. This second clamp cannot hide the chosen line, as that is never past n - 1.
    top_ = std::clamp(top_, 0, std::max(0, n - kShownLines));
}

void Menu::command(Command c) {
    if (mode_ == Mode::Confirm) {
        // Left and Right move between Yes and No; Enter answers the one chosen, anything else No.
        if (c == Command::Left || c == Command::Right) {
            confirm_yes_ = c == Command::Left;
            redraw_ = true;
            return;
        }
        // Back to browsing before the answer is acted on, so either answer ends the question.
        mode_ = Mode::Browse;
        if (c == Command::Accept && confirm_yes_) return restore_defaults();
        return say("Kept as it was");
    }
    browse(c);
}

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
    // A screenful on, the shown lines with it; from the tab strip to the last (or first) shown.
    case Command::ScreenDown:
        if (line_ < 0) {
            line_ = std::min(n - 1, top_ + kShownLines - 1);
            break;
        }
        line_ = std::min(n - 1, line_ + kShownLines);
        top_ += kShownLines;
        break;
    case Command::ScreenUp:
        if (line_ < 0) {
            line_ = top_;
            break;
        }
        line_ = std::max(0, line_ - kShownLines);
        // This may go below 0; follow() brings it back.
        top_ -= kShownLines;
        break;
    case Command::NextPage: set_page(static_cast<int>(page_) + 1); keep_line(); return;
    case Command::PrevPage: set_page(static_cast<int>(page_) - 1); keep_line(); return;
    case Command::Back: return close();
    case Command::Left:
    case Command::Right: {
        const int step = c == Command::Left ? -1 : +1;
        if (line_ < 0) {
            set_page(static_cast<int>(page_) + step);
            return;
        }
        const Line& l = ls[static_cast<std::size_t>(line_)];
        // Where a line has several slots, Left and Right choose among them; elsewhere they change
        // the value.
        if (slots_on(l) > 1) {
            slot_ = std::clamp(slot_ + step, 0, kSlots - 1);
            break;
        }
        // Returning skips the say("") at the end, which would wipe the message change() has just
        // set.
        return change(l, step);
    }
    case Command::Accept:
        if (line_ < 0) {  // on the tab strip: into the page
            if (n == 0) return;
            line_ = 0;
            break;
        }
        return accept(ls[static_cast<std::size_t>(line_)]);
    case Command::Clear:
        if (line_ >= 0) clear(ls[static_cast<std::size_t>(line_)]);
        return;
    }
    follow();
    // The new line may have fewer slots than the one left, and slot_ must stay within them.
    if (line_ >= 0) slot_ = std::min(slot_, slots_on(ls[static_cast<std::size_t>(line_)]) - 1);
    say("");
}

void Menu::change(const Line& l, int step) {
    if (l.setting == nullptr) return;
    const Setting& s = *l.setting;
    // Values are read and written as the text the settings file uses, so one path serves every
    // kind.
    const std::string now = s.get(values_).value_or("");
    std::string to;
    switch (s.kind) {
    case K::toggle:
    case K::choice: {
        const int n = static_cast<int>(s.words.size());
        int i = 0;
        while (i < n - 1 && s.words[static_cast<std::size_t>(i)].file != now) ++i;
        // Wraps both ways: with three words, -1 from the first gives (-1 + 3) % 3 = 2, the last. A
        // value matching none of the words stops the search at the last one, so a step forward
        // goes to the first.
        to = s.words[static_cast<std::size_t>(((i + step) % n + n) % n)].file;
        break;
    }
    case K::number: {
        // To the next whole step, so a hand-written 8500 goes to 9000 or 8000.
        const int from = std::stoi(now);
        // The from - 1 makes a value already on a step go down a whole one: with steps of 1000,
        // 9000 gives 8999 / 1000 = 8, so 8000. Going up, it gives 10000.
        int n = step > 0 ? (from / s.step + 1) * s.step : ((from - 1) / s.step) * s.step;
        // The floor is at least one step, even where lo is smaller.
        n = std::clamp(n, std::max(s.lo, s.step), s.hi);
        if (n == from) return say(step > 0 ? "As far as it goes" : "As small as it goes");
        to = std::to_string(n);
        break;
    }
    default: return;
    }
    s.set(values_, to);
    // Only a toggle has words of its own; for the others the empty text clears what was said
    // before.
    say(s.kind == K::toggle ? (to == "on" ? s.said_on : s.said_off) : "");
    touched();
}

void Menu::accept(const Line& l) {
    // Recordings are tested first because their setting is null too, and they would otherwise ask
    // about the defaults.
    if (l.recording >= 0) {  // watch it: the window ends this game and watches that one
        watch_ = l.recording;
        return close();
    }
    if (l.setting == nullptr) {
        mode_ = Mode::Confirm;
        // Yes is chosen beforehand, so a second Enter restores the page.
        confirm_yes_ = true;
        return say("Put this page back to its defaults?", true);
    }
    switch (l.setting->kind) {
    case K::keys:
        mode_ = Mode::WaitKey;
        return say("Press a key for " + l.setting->label + " (Esc: cancel)");
    case K::pad:
    case K::button:
        mode_ = Mode::WaitPad;
        return say("Press a pad button for " + l.setting->label + " (Guide or Esc: cancel)");
    case K::number: return say("Left and right change it");
    default: return change(l, +1);
    }
}

void Menu::clear(const Line& l) {
    if (l.setting == nullptr) return;
    const Setting& s = *l.setting;
    if (s.kind == K::keys || s.kind == K::pad) {
        const auto at = static_cast<std::size_t>(slot_);
        // Set only when the slot held something, so an empty slot is reported and the values are
        // not marked as touched. Erasing closes the gap: with two bindings, clearing the first
        // moves the second into its slot.
        bool gone = false;
        if (s.kind == K::keys) {
            auto list = keys_of(values_, s.game_key);
            if (at < list.size()) {
                list.erase(list.begin() + slot_);
                set_keys(values_, s.game_key, list);
                gone = true;
            }
        } else {
            auto list = pad_of(values_, s.game_key);
            if (at < list.size()) {
                list.erase(list.begin() + slot_);
                set_pad(values_, s.game_key, list);
                gone = true;
            }
        }
        if (!gone) return say("Nothing to clear");
        say("Cleared");
        return touched();
    }
    if (s.kind == K::button && !values_.pad.letters.empty()) {
        values_.pad.letters.clear();
        say("No pad button opens the letters now");
        touched();
    }
}

// Needs line_ to stand on a setting: only accept() on a keys line starts this wait, and nothing
// moves the line while it lasts. Both early refusals come before any list is changed, and they end
// the wait.
void Menu::bind_key(int usage) {
    mode_ = Mode::Browse;
    const Line l = lines()[static_cast<std::size_t>(line_)];
    const GameKey key = l.setting->game_key;
    const std::string name = quote_key(usage), here(game_key_label(key));
    if (usage == game_key_usage(key)) return say(name + " is " + here + "'s own key");
    auto mine = keys_of(values_, key);
    if (std::find(mine.begin(), mine.end(), usage) != mine.end()) return say(name + " is already " + here + "'s");
    std::string note;
    // A key sends one game key: taken from another, it moves here.
    for (int other = 0; other < kGameKeys; ++other) {
        const auto g = static_cast<GameKey>(other);
        auto list = keys_of(values_, g);
        const auto it = std::find(list.begin(), list.end(), usage);
        if (it == list.end()) continue;
        list.erase(it);
        set_keys(values_, g, list);
        note = name + " moved from " + std::string(game_key_label(g)) + " to " + here;
    }
    mine = keys_of(values_, key);
    // A slot past the end of the list appends, so the bindings stay without gaps: choosing the
    // third slot when one is bound fills the second.
    if (slot_ < static_cast<int>(mine.size()))
        mine[static_cast<std::size_t>(slot_)] = usage;
    else
        mine.push_back(usage);
    set_keys(values_, key, mine);
    touched();
    // A clash is only a warning; the binding is already stored. It takes the place of the note
    // about a moved key.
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
    if (l.setting->kind == K::button) {
        // Stick and trigger directions end in '-' or '+'. The mode is set back to waiting, so
        // another button can be pressed at once.
        if (!src.empty() && (src.back() == '-' || src.back() == '+')) {
            mode_ = Mode::WaitPad;  // a stick or trigger would open it at every push
            return say("The letters take a button: press one", true);
        }
        values_.pad.letters = src;
        touched();
        // The button is kept for the letters even if a game key has it; the lists are searched
        // only to warn.
        for (int other = 0; other < kGameKeys; ++other) {
            const auto list = pad_of(values_, static_cast<GameKey>(other));
            if (std::find(list.begin(), list.end(), src) != list.end())
                return say("Clash: " + name + " is " + std::string(game_key_label(static_cast<GameKey>(other))) + "'s too", true);
        }
        return say(name + " opens the letters now");
    }
    const GameKey key = l.setting->game_key;
    const std::string here(game_key_label(key));
    auto mine = pad_of(values_, key);
    if (std::find(mine.begin(), mine.end(), src) != mine.end()) return say(name + " is already " + here + "'s");
    std::string note;
    // As with keys, a source serves one game key, so it is taken out of any other list before it
    // is added here.
    for (int other = 0; other < kGameKeys; ++other) {
        const auto g = static_cast<GameKey>(other);
        auto list = pad_of(values_, g);
        const auto it = std::find(list.begin(), list.end(), src);
        if (it == list.end()) continue;
        list.erase(it);
        set_pad(values_, g, list);
        note = name + " moved from " + std::string(game_key_label(g)) + " to " + here;
    }
    mine = pad_of(values_, key);
    if (slot_ < static_cast<int>(mine.size()))
        mine[static_cast<std::size_t>(slot_)] = src;
    else
        mine.push_back(src);
    set_pad(values_, key, mine);
    touched();
    // Controller::pad_down() looks for the letters button before it lets a press through to the
    // game, so the player is told that this one does both.
    if (src == values_.pad.letters) return say("Clash: " + name + " opens the letters too", true);
    say(note.empty() ? name + " is " + here + "'s now" : note);
}

// Only the settings of the page shown are copied from a default-built Choices; the other pages
// keep their values.
void Menu::restore_defaults() {
    const Choices d;
    for (const Setting* s : page_settings(page_, values_.keeps_recordings)) copy_setting(*s, values_, d);
    say("Back to the defaults");
    touched();
}

// True when the usage in this slot is another game key's own key, the case bind_key() warns of. An
// empty slot never clashes.
bool Menu::key_clashes(GameKey k, int slot) const {
    const auto list = keys_of(values_, k);
    if (slot < 0 || slot >= static_cast<int>(list.size())) return false;
    const int usage = list[static_cast<std::size_t>(slot)];
    for (int other = 0; other < kGameKeys; ++other)
        if (static_cast<GameKey>(other) != k && game_key_usage(static_cast<GameKey>(other)) == usage) return true;
    return false;
}

bool Menu::pad_clashes(GameKey k, int slot) const {
    const auto list = pad_of(values_, k);
    if (slot < 0 || slot >= static_cast<int>(list.size())) return false;
    return !values_.pad.letters.empty() && list[static_cast<std::size_t>(slot)] == values_.pad.letters;
}

// The same clash as pad_clashes(), seen from the letters line: any slot of any game key counts.
bool Menu::letters_clash() const {
    for (int k = 0; k < kGameKeys; ++k) {
        const auto list = pad_of(values_, static_cast<GameKey>(k));
        if (std::find(list.begin(), list.end(), values_.pad.letters) != list.end()) return true;
    }
    return false;
}

}  // namespace host::options
