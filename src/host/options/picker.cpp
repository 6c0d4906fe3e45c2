/*
 * Lays out, draws and hit-tests an on-screen letter grid, and turns pad presses and taps into
 * characters. Drawing and tapping both take their geometry from layout, so a tap lands on the cell
 * that was drawn there. picker_char alone decides what a cell holds; moving, labelling and
 * hit-testing treat its 0 as no cell. A change of choice, place or open state raises the redraw
 * flag, which take_redraw hands over once.
 */
#include "host/options/picker.hpp"

#include <algorithm>
#include <array>

namespace host::options {
namespace {

// Each cell is four letters wide; the three last cells of the bottom row hold the words.
constexpr int kCellChars = 4, kRowUnits = kCellH + 5, kPad = 4, kTitleUnits = kCellH + 2;
// Cells are numbered row by row: these 36 characters fill 0 to 35, then space, Backspace and Enter
// take 36 to 38, and 39, at the bottom right, stays empty.
constexpr std::string_view kGrid = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

constexpr std::uint32_t kBox = 0xFF26446Eu, kChosen = 0xFFE0A828u, kChosenText = 0xFF1A1400u, kText = 0xFFE8EDF2u,
                        kDim = 0xFFA8B4C2u, kEdge = 0xFF5C7899u,
                        kTitle = 0xFF121A28u;

struct PickerLayout {
    int scale, x, y, w, h;
    int cell_x(int col) const { return x + (kPad + col * kCellChars * kCellW) * scale; }
    int cell_y(int row) const { return y + (kPad + kTitleUnits + row * kRowUnits) * scale; }
};

PickerLayout layout(int w, int h, bool top) {
    // In font units the box is 248 by 80. A 640 x 480 picture gives min(636 / 248, 192 / 80) = 2,
    // so 496 x 160 pixels at x 72, with y 316 at the bottom or 4 at the top. The floor of 1 wins
    // over the two fifths in a tiny picture.
    const int uw = kPickerCols * kCellChars * kCellW + 2 * kPad, uh = kTitleUnits + kPickerRows * kRowUnits + 2 * kPad;
    // No more than two fifths of the picture high, so most of the screen behind stays in sight.
    const int s = std::max(1, std::min((w - 4) / uw, (h * 2 / 5) / uh));
    const int pw = uw * s, ph = uh * s, margin = 2 * s;
    return {s, (w - pw) / 2, top ? margin : h - ph - margin, pw, ph};
}

}  // namespace

char picker_char(int col, int row) {
    if (col < 0 || col >= kPickerCols || row < 0 || row >= kPickerRows) return 0;
    const int i = row * kPickerCols + col;
    if (i < static_cast<int>(kGrid.size())) return kGrid[static_cast<std::size_t>(i)];
    switch (i - static_cast<int>(kGrid.size())) {
    case 0: return ' ';
    case 1: return kPickBackspace;
    case 2: return kPickEnter;
    default: return 0;
    }
}

std::string_view picker_label(int col, int row) {
    const char c = picker_char(col, row);
    if (c == ' ') return "Spc";
    if (c == kPickBackspace) return "Del";
    if (c == kPickEnter) return "OK";
    if (c == 0) return "";
    const int i = row * kPickerCols + col;
    return kGrid.substr(static_cast<std::size_t>(i), 1);
}

// The choice and the half of the picture stay as they were when it was last closed.
void LetterPicker::open() {
    open_ = true;
    redraw_ = true;
}

void LetterPicker::close() {
    open_ = false;
    redraw_ = true;
}

void LetterPicker::move(int dc, int dr) {
    // Round the grid's edges; the one empty cell is stepped over.
    do {
        // Adding the size first keeps a step of -1 from giving a negative remainder. Right from OK
        // at (8, 3) meets the empty (9, 3) and goes on to '4' at (0, 3).
        col_ = (col_ + dc + kPickerCols) % kPickerCols;
        row_ = (row_ + dr + kPickerRows) % kPickerRows;
    } while (picker_char(col_, row_) == 0);
    redraw_ = true;
}

char LetterPicker::pad(std::string_view s) {
    if (!open_) return 0;
    if (s == "dpleft" || s == "leftx-") move(-1, 0);
    else if (s == "dpright" || s == "leftx+") move(+1, 0);
    else if (s == "dpup" || s == "lefty-") move(0, -1);
    else if (s == "dpdown" || s == "lefty+") move(0, +1);
    else if (s == "a") return picker_char(col_, row_);
    else if (s == "x") return kPickBackspace;
    else if (s == "start") return kPickEnter;
    else if (s == "b") close();
    else if (s == "leftshoulder" || s == "rightshoulder") {
        top_ = !top_;
        redraw_ = true;
    }
    return 0;
}

char LetterPicker::tap(int col, int row) {
    // Refusing the empty cell keeps the choice on one that types something.
    if (!open_ || picker_char(col, row) == 0) return 0;
    col_ = col;
    row_ = row;
    redraw_ = true;
    return picker_char(col, row);
}

void draw_picker(const LetterPicker& p, const Canvas& c) {
    if (!p.is_open() || c.w <= 0 || c.h <= 0) return;
    const PickerLayout L = layout(c.w, c.h, p.on_top());
    const int s = L.scale;
    // Shaded, not covered: the name being typed may sit behind it.
    c.shade(L.x, L.y, L.w, L.h, 72);
    c.fill(L.x, L.y, L.w, (kPad + kTitleUnits - 1) * s, kTitle);  // the hint on a band of its own, clear of the picture
    c.frame(L.x, L.y, L.w, L.h, s, kEdge);
    draw_text(c, L.x + kPad * s, L.y + kPad * s, s, "A: type  X: del  Start: OK  B: close", kDim);
    for (int r = 0; r < kPickerRows; ++r) {
        for (int col = 0; col < kPickerCols; ++col) {
            const std::string_view label = picker_label(col, r);
            if (label.empty()) continue;
            const bool chosen = col == p.col() && r == p.row();
            const int bx = L.cell_x(col) + s, by = L.cell_y(r), bw = (kCellChars * kCellW - 2) * s, bh = (kRowUnits - 3) * s;
            c.fill(bx, by, bw, bh, chosen ? kChosen : kBox);
            // text_width counts the blank column after the last letter; adding s back centres the
            // visible part.
            const int tx = bx + (bw - text_width(label, s) + s) / 2, ty = by + (bh - kCapH * s) / 2;
            draw_text(c, tx, ty, s, label, chosen ? kChosenText : kText);
        }
    }
}

bool hit_picker(const LetterPicker& p, int w, int h, int x, int y, int& col, int& row) {
    if (!p.is_open()) return false;
    const PickerLayout L = layout(w, h, p.on_top());
    const int cw = kCellChars * kCellW * L.scale, rh = kRowUnits * L.scale;
    // Division truncates toward zero, so points just left of or above the grid would otherwise
    // count as column or row 0. Past the other edges picker_char gives 0, though col and row are
    // already written by then.
    if (x < L.cell_x(0) || y < L.cell_y(0)) return false;
    col = (x - L.cell_x(0)) / cw;
    row = (y - L.cell_y(0)) / rh;
    return picker_char(col, row) != 0;
}

}  // namespace host::options
