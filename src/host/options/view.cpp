/*
 * Lays the options screen out on a grid of character cells and uses that grid both ways: draw_menu
 * paints a Menu's state onto a Canvas, and hit_menu turns a point of the picture back into the
 * tab, line, slot or answer drawn there. Both start from panel_layout, so they agree when given
 * the same picture size, and both read the same column constants, tab_of and Menu::lines. Nothing
 * here changes the Menu or keeps state between calls. Painting goes from back to front: shade,
 * panel, tabs, column titles, lines, message, then the hint or the Yes and No answers.
 */
#include "host/options/view.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace host::options {
namespace {

constexpr std::uint32_t kPanel = 0xFF121A28u, kEdge = 0xFF5C7899u, kText = 0xFFE8EDF2u, kDim = 0xFF8A98A8u,
                        kBar = 0xFF26446Eu, kSlotBox = 0xFF3A72C8u, kWait = 0xFFE0A828u, kWaitText = 0xFF1A1400u,
                        kClash = 0xFFFF7A64u, kWarn = 0xFFFFC864u, kNote = 0xFF9CDDA4u, kTabOn = 0xFF33557Fu;

// Where each page's columns start, in cells.
constexpr int kLabelCol = 2, kValueCol = 24;
// The first key slot covers cells 21 to 31, cell 32 is the gap and the second covers 33 to 43,
// inside the panel's 46. A width of 11 just holds "press a key", which draw_slots does not cut.
constexpr int kOwnCol = 11, kKeyCols[kSlots] = {21, 33}, kKeyWidth = 11;
constexpr int kPadCols[kSlots] = {13, 29}, kPadWidth = 15;

struct Tab {
    int col, width;
    std::string_view text;
};
// The tabs, side by side from the second cell, each a cell wider than its title on both sides.
Tab tab_of(int page) {
    // Pages that are not offered still take up their width here, so the other tabs never shift.
    // With a first title of 7 letters its tab covers cells 2 to 10 and the next starts at 12. The
    // loop ends by reaching the page, so it must be a real one, not negative.
    int col = 2;
    for (int t = 0;; ++t) {
        const std::string_view title = page_title(static_cast<Page>(t));
        const Tab tab{col, static_cast<int>(title.size()) + 2, title};
        if (t == page) return tab;
        col += tab.width + 1;
    }
}
// The page tabs have to end before cell 38: hit_menu tries them first, so a tab reaching into
// these cells would take the tap from Close.
constexpr Tab kCloseTab{38, 7, "Close"};
constexpr Tab kYes{2, 7, "Yes"}, kNo{11, 6, "No"};

using K = Setting::Kind;

// The Recordings page's columns: when the run started, how long it ran, its best score.
constexpr int kStartedCol = 2, kLengthCol = 22, kScoreCol = 30;

std::string item_label(const Line& l) { return l.setting == nullptr ? "Back to defaults" : l.setting->label; }

std::string item_value(const Line& l, const Values& v) {
    if (l.setting == nullptr) return "";
    const Setting& s = *l.setting;
    // A stored value that matches none of the setting's words is shown as it stands, rather than
    // as a blank.
    const std::string now = s.get(v).value_or("");
    switch (s.kind) {
    case K::toggle:
    case K::choice:
        for (const Setting::Word& w : s.words)
            if (w.file == now) return w.shown;
        return now;
    case K::number: return s.shown ? s.shown(std::stoi(now)) : now;
    default: return "";
    }
}

bool stepped(const Line& l) { return l.setting != nullptr && (l.setting->kind == K::choice || l.setting->kind == K::number); }

std::string hint(const Menu& m, const Line* l) {
    switch (m.mode()) {
    case Menu::Mode::WaitKey: return "Esc: cancel";
    case Menu::Mode::WaitPad: return "Guide or Esc: cancel";
    case Menu::Mode::Confirm: return "";
    case Menu::Mode::Browse: break;
    }
    // No line means the tab strip is chosen, where Left and Right turn pages instead of changing a
    // value.
    if (l == nullptr) return "Left/Right: page  Esc/B: close";
    // Recordings have no setting, so without this test they would fall through to the hint for
    // toggles and "Back to defaults".
    if (l->recording >= 0) return "Enter/A: watch it  Tab/RB: page  Esc/B: close";
    if (l->setting != nullptr && l->setting->slotted()) return "Enter/A: bind  Del/X: clear  Esc/B: close";
    if (stepped(*l)) return "Left/Right: change  Tab/RB: page";
    return "Enter/A: change  Tab/RB: page  Esc/B: close";
}

class Painter {
public:
    // Keeps references, so the canvas and the layout must outlive the painter.
    Painter(const Canvas& c, const PanelLayout& p) : c_(c), p_(p) {}
    void text(int col, int row, std::string_view s, std::uint32_t colour) const {
        // Letters start one scaled pixel below the cell's top, which centres them better in the
        // box, whose top is one scaled pixel above it.
        draw_text(c_, p_.cell_x(col), p_.cell_y(row) + p_.scale, p_.scale, s, colour);
    }
    // A box behind cells col to col + width - 1 of a row, a little taller than the letters.
    void box(int col, int row, int width, std::uint32_t colour) const {
        // The box is kCapH + 3 = 10 font pixels high, the same as a cell, so boxes on neighbouring
        // rows meet without overlapping. Sideways it leaves two font pixels before the first
        // letter and two after the last, since a glyph fills 5 of its cell's 6.
        const int s = p_.scale;
        c_.fill(p_.cell_x(col) - 2 * s, p_.cell_y(row) - s, width * kCellW * s + 3 * s, (kCapH + 3) * s, colour);
    }
    void bar(int row, std::uint32_t colour) const { box(0, row, kPanelCols, colour); }

private:
    const Canvas& c_;
    const PanelLayout& p_;
};

std::string fit(std::string s, int width) {
    if (static_cast<int>(s.size()) > width) s.resize(static_cast<std::size_t>(width));
    return s;
}

// Needs a line with a setting. Keys come as usages and pad buttons as names, so one of the two
// lists stays empty for a keys line; a line of kind button has a single slot, read from
// pad.letters and drawn in the first pad column.
void draw_slots(const Menu& m, const Painter& P, int row, const Line& l, bool selected) {
    const Values& v = m.values();
    const GameKey key = l.setting->game_key;
    const bool keys = l.setting->kind == K::keys;
    const auto list = keys ? std::vector<std::string>{} : pad_of(v, key);
    const auto usages = keys ? keys_of(v, key) : std::vector<int>{};
    const int slots = l.setting->kind == K::button ? 1 : kSlots;
    for (int s = 0; s < slots; ++s) {
        const int col = keys ? kKeyCols[s] : kPadCols[s];
        const int width = keys ? kKeyWidth : kPadWidth;
        std::string text = "-";
        bool clash = false;
        // A game key may have fewer bindings than slots, and the slots left over keep the dash.
        // Bindings past the second are not drawn.
        if (keys && s < static_cast<int>(usages.size())) {
            text = key_label(usages[static_cast<std::size_t>(s)]);
            clash = m.key_clashes(key, s);
        } else if (l.setting->kind == K::pad && s < static_cast<int>(list.size())) {
            text = pad_label(list[static_cast<std::size_t>(s)]);
            clash = m.pad_clashes(key, s);
        } else if (l.setting->kind == K::button && !v.pad.letters.empty()) {
            text = pad_label(v.pad.letters);
            clash = m.letters_clash();
        }
        const bool here = selected && m.slot() == s;
        // Just the chosen slot of the chosen line shows the prompt, in place of its present
        // binding.
        const bool waiting = here && (m.mode() == Menu::Mode::WaitKey || m.mode() == Menu::Mode::WaitPad);
        if (waiting) {
            P.box(col, row, width, kWait);
            P.text(col, row, keys ? "press a key" : "press a button", kWaitText);
            continue;
        }
        if (here) P.box(col, row, width, kSlotBox);
        P.text(col, row, fit(text, width), clash ? kClash : text == "-" ? kDim : kText);
    }
}

}  // namespace

std::vector<std::string> wrap_words(std::string_view text, int width) {
    std::vector<std::string> lines;
    // A width below 1 would make the splitting loop further down remove nothing and never end.
    const auto w = static_cast<std::size_t>(std::max(1, width));
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string_view word = text.substr(at, end - at);
        at = end;
        // The 1 is the space between the words: at width 10, "No pad" takes "is" (6 + 1 + 2 = 9),
        // but "connected" then starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() <= w) {
            line += ' ';
            line += word;
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        // At width 3, "abcdefgh" gives the lines "abc" and "def", and "gh" stays open for the next
        // word. A word of exactly the width is not split.
        while (word.size() > w) {
            lines.emplace_back(word.substr(0, w));
            word.remove_prefix(w);
        }
        line = std::string(word);
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

PanelLayout panel_layout(int w, int h) {
    PanelLayout p;
    // One unit is a font pixel: 46 * 6 + 8 = 284 wide and 16 * 10 + 8 = 168 high.
    const int unit_w = kPanelCols * kCellW + 2 * kPanelPad, unit_h = kPanelRows * kCellH + 2 * kPanelPad;
    // The 4 keeps at least two pixels of picture on each side. A 640 x 480 picture gives min(636 /
    // 284, 476 / 168) = 2, so a panel of 568 x 336 at 36, 72. A picture too small for scale 1
    // still gets it; the panel then hangs over the edges and the canvas clips it.
    p.scale = std::max(1, std::min((w - 4) / unit_w, (h - 4) / unit_h));
    p.w = unit_w * p.scale;
    p.h = unit_h * p.scale;
    p.x = (w - p.w) / 2;
    p.y = (h - p.h) / 2;
    return p;
}

void draw_menu(const Menu& m, const Canvas& c) {
    if (!m.is_open() || c.w <= 0 || c.h <= 0) return;
    const PanelLayout p = panel_layout(c.w, c.h);
    const Painter P(c, p);
    // Must come before the panel, as it darkens whatever is already in the buffer, here to 96/256
    // of its brightness.
    c.shade(0, 0, c.w, c.h, 96);
    c.fill(p.x, p.y, p.w, p.h, kPanel);
    c.frame(p.x, p.y, p.w, p.h, p.scale, kEdge);

    for (int t = 0; t < kPages; ++t) {
        if (!page_offered(static_cast<Page>(t), m.values())) continue;
        const bool current = static_cast<int>(m.page()) == t;
        const Tab tab = tab_of(t);
        // The brighter box tells that the tab strip itself is chosen; otherwise the choice is on a
        // line below.
        if (current) P.box(tab.col, 0, tab.width, m.line() < 0 ? kSlotBox : kTabOn);
        P.text(tab.col + 1, 0, tab.text, current ? kText : kDim);
    }
    P.text(kCloseTab.col + 1, 0, kCloseTab.text, kDim);
    c.fill(p.cell_x(0), p.cell_y(1) + kCellH * p.scale / 2, kPanelCols * kCellW * p.scale, p.scale, kEdge);

    if (m.page() == Page::Keys) {
        P.text(kOwnCol, kFirstItemRow - 1, "Own key", kDim);
        P.text(kKeyCols[0], kFirstItemRow - 1, "Extra key", kDim);
        P.text(kKeyCols[1], kFirstItemRow - 1, "Extra key", kDim);
    } else if (m.page() == Page::Pad) {
        P.text(kPadCols[0], kFirstItemRow - 1, "Button", kDim);
        P.text(kPadCols[1], kFirstItemRow - 1, "Button", kDim);
    } else if (m.page() == Page::Recordings && !m.values().recordings.empty()) {
        P.text(kStartedCol, kFirstItemRow - 1, "Started (UTC)", kDim);
        P.text(kLengthCol, kFirstItemRow - 1, "Length", kDim);
        P.text(kScoreCol, kFirstItemRow - 1, "Best score", kDim);
    }

    const auto ls = m.lines();
    // Relies on the menu keeping top at 0 or more: a negative one would become a huge index and no
    // line would be drawn.
    const auto first = static_cast<std::size_t>(m.top());
    for (std::size_t i = first; i < ls.size() && i < first + kShownLines; ++i) {
        const Line& l = ls[i];
        const int row = kFirstItemRow + static_cast<int>(i - first);
        const bool selected = m.line() == static_cast<int>(i);
        const bool slotted = l.setting != nullptr && l.setting->slotted();
        if (selected && !slotted) P.bar(row, kBar);
        if (l.recording >= 0) {
            // "2027-01-03 00:12  3:25  2150": its three parts in their columns.
            const std::string& all = m.values().recordings[static_cast<std::size_t>(l.recording)];
            std::vector<std::string> parts;
            // Splits at double spaces, so the single space between date and time stays in the
            // first part. After the last part, at is set past the end to stop the loop; a text
            // with fewer parts leaves its later columns blank.
            for (std::size_t at = 0; at <= all.size() && parts.size() < 3;) {
                const std::size_t gap = all.find("  ", at);
                parts.push_back(all.substr(at, gap == std::string::npos ? std::string::npos : gap - at));
                at = gap == std::string::npos ? all.size() + 1 : gap + 2;
            }
            const int cols[] = {kStartedCol, kLengthCol, kScoreCol};
            for (std::size_t k = 0; k < parts.size(); ++k) P.text(cols[k], row, parts[k], kText);
            continue;
        }
        // Covers cells 0 to 9 only, so that the slot's own highlight shows which binding is
        // chosen.
        if (selected && slotted) P.box(0, row, kLabelCol + 8, kBar);
        P.text(kLabelCol, row, item_label(l), l.setting == nullptr && !selected ? kDim : kText);
        if (slotted && l.setting->kind == K::keys) P.text(kOwnCol, row, key_label(game_key_usage(l.setting->game_key)), kDim);
        if (slotted) {
            draw_slots(m, P, row, l, selected);
            continue;
        }
        std::string value = item_value(l, m.values());
        // The arrows mark the values that Left and Right step, matching the hint for the same
        // lines.
        if (selected && stepped(l)) value = "< " + value + " >";
        // A value on a page of buttons stands under the first button.
        const int col = l.setting != nullptr && l.setting->page == Page::Pad ? kPadCols[0] : kValueCol;
        P.text(col, row, value, kText);
    }

    c.fill(p.cell_x(0), p.cell_y(kMessageRow - 1) + kCellH * p.scale / 2, kPanelCols * kCellW * p.scale, p.scale, kEdge);
    // Wraps at 46 - 2 = 44 letters; lines past kMessageRows are dropped, as the hint stands right
    // below.
    const auto said = wrap_words(m.notice(), kPanelCols - kLabelCol);
    for (std::size_t i = 0; i < said.size() && i < static_cast<std::size_t>(kMessageRows); ++i)
        P.text(kLabelCol, kMessageRow + static_cast<int>(i), said[i], m.notice_is_warning() ? kWarn : kNote);
    if (m.mode() == Menu::Mode::Confirm) {
        // The answer Enter gives stands out; Left and Right move it.
        P.box(kYes.col, kHintRow, kYes.width, m.confirm_yes() ? kSlotBox : kBar);
        P.text(kYes.col + 1, kHintRow, "Yes", kText);
        P.box(kNo.col, kHintRow, kNo.width, m.confirm_yes() ? kBar : kSlotBox);
        P.text(kNo.col + 1, kHintRow, "No", kText);
        P.text(kNo.col + kNo.width + 2, kHintRow, "Left/Right: choose", kDim);
        // The answers stand on the hint's row, so the hint must not be drawn over them.
        return;
    }
    // Null on the tab strip, where line is -1; hint has its own words for that.
    const Line* sel = m.line() >= 0 && m.line() < static_cast<int>(ls.size()) ? &ls[static_cast<std::size_t>(m.line())] : nullptr;
    P.text(kLabelCol, kHintRow, hint(m, sel), kDim);
}

// Reports what is there whatever the mode, apart from Yes and No; tabs and lines are still found
// while a question is open, and the caller decides what they do.
Hit hit_menu(const Menu& m, int w, int h, int x, int y) {
    if (!m.is_open()) return {};
    const PanelLayout p = panel_layout(w, h);
    if (x < p.x || y < p.y || x >= p.x + p.w || y >= p.y + p.h) return {Hit::Kind::Outside};
    const int cw = kCellW * p.scale, ch = kCellH * p.scale;
    // Division rounds towards zero, so without the test a point in the left margin would count as
    // cell 0.
    const int col = (x - p.cell_x(0)) >= 0 ? (x - p.cell_x(0)) / cw : -1;
    // Moved by one scaled pixel because Painter::box starts that much above its cell, so a tap on
    // a highlight's top edge lands on its own row.
    const int row = (y - p.cell_y(0) + p.scale) >= 0 ? (y - p.cell_y(0) + p.scale) / ch : -1;
    const auto within = [col](const Tab& t) { return col >= t.col && col < t.col + t.width; };
    if (row == 0) {
        for (int t = 0; t < kPages; ++t)
            if (page_offered(static_cast<Page>(t), m.values()) && within(tab_of(t))) return {Hit::Kind::Tab, t};
        if (within(kCloseTab)) return {Hit::Kind::Close};
        return {};
    }
    if (row == kHintRow && m.mode() == Menu::Mode::Confirm) {
        if (within(kYes)) return {Hit::Kind::Yes};
        if (within(kNo)) return {Hit::Kind::No};
        return {};
    }
    const auto ls = m.lines();
    const int shown = row - kFirstItemRow, index = m.top() + shown;
    if (shown < 0 || shown >= kShownLines || index >= static_cast<int>(ls.size())) return {};
    Hit hit{Hit::Kind::Line, index, 0};
    const Line& l = ls[static_cast<std::size_t>(index)];
    // The gap cell before the second slot counts as the second; all to its left, label and own key
    // included, counts as the first.
    if (l.setting != nullptr && l.setting->kind == K::keys && col >= kKeyCols[1] - 1) hit.slot = 1;
    if (l.setting != nullptr && l.setting->kind == K::pad && col >= kPadCols[1] - 1) hit.slot = 1;
    return hit;
}

}  // namespace host::options
