// The pad's letter picker: a grid of letters, digits, space, Backspace and Enter over the picture,
// for typing a name with a pad. What it picks goes to the game as that key's press, exactly as the
// keyboard would type it; it knows nothing of which screen the game shows, and takes no key.
#pragma once

#include <string_view>

#include "host/options/paint.hpp"

namespace host::options {

inline constexpr int kPickerCols = 10, kPickerRows = 4;
// What the picker types: a character from the grid, or one of these.
inline constexpr char kPickBackspace = '\b', kPickEnter = '\r';

class LetterPicker {
public:
    bool is_open() const { return open_; }
    void open();
    void close();
    bool on_top() const { return top_; }
    // The grid to the top half of the picture, or the bottom: away from the name being typed.
    void set_top(bool top) {
        redraw_ = redraw_ || top != top_;
        top_ = top;
    }

    // A pad's button or stick direction (the file's names): moves the choice, or picks. Returns the
    // character to type, 0 for none. A types the choice, X Backspace, Start Enter; B closes; LB and
    // RB move the grid to the other half of the picture, out of the way of what it covers.
    char pad(std::string_view source);
    // A tap on cell (col, row), from hit_picker: picks it.
    char tap(int col, int row);

    int col() const { return col_; }
    int row() const { return row_; }
    bool take_redraw() {
        const bool r = redraw_;
        redraw_ = false;
        return r;
    }

private:
    void move(int dc, int dr);

    bool open_ = false;
    bool top_ = false;
    int col_ = 0, row_ = 0;
    bool redraw_ = false;
};

// The character of a cell (0 for the empty one) and its label ("A", "Space", "Del", "Enter").
char picker_char(int col, int row);
std::string_view picker_label(int col, int row);

void draw_picker(const LetterPicker& p, const Canvas& c);
// The cell under the point of a w x h picture; false when the point is not on one.
bool hit_picker(const LetterPicker& p, int w, int h, int x, int y, int& col, int& row);

}  // namespace host::options
