/*
 * Turns a string into tube paths and hands them to draw_runs. Each character is looked up in a
 * table of letter shapes on a small grid, scaled by the style's unit and placed at a pen that
 * moves on by the letter's advance. Measuring and drawing share that same advance, so centred text
 * lines up with what is drawn.
 */
#include "bigtext.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ag {
namespace {

// Width and runs are in grid units and describe the middle line of the tube; the tube's thickness
// is added later from the style's radius.
struct Letter {
    char c;
    double width;
    std::vector<Run> runs;
};

// The letters on a grid 6 units high, y downward; corners are cut at 45 degrees like pipe bends.
const std::vector<Letter>& letters() {
    // Built on the first call and kept for the whole run, so the pointers find() returns into it
    // stay valid.
    static const std::vector<Letter> l = {
        {'A', 4, {{{0, 6}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 6}}, {{0, 3.4}, {4, 3.4}}}},
        {'C', 4, {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}}}},
        {'E', 4, {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
        {'G', 4, {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.3}, {2.2, 3.3}}}},
        {'I', 0.01, {{{0, 0}, {0, 6}}}},
        {'L', 3.6, {{{0, 0}, {0, 6}, {3.6, 6}}}},
        {'M', 5, {{{0, 6}, {0, 1}, {1, 0}, {1.5, 0}, {2.5, 1}, {2.5, 4}}, {{2.5, 1}, {3.5, 0}, {4, 0}, {5, 1}, {5, 6}}}},
        {'O', 4, {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
        {'P', 4, {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.2}, {3, 3.2}, {0, 3.2}}}},
        {'R', 4, {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2.2}, {3, 3.2}, {0, 3.2}}, {{2.2, 3.2}, {4, 5}, {4, 6}}}},
        {'S', 4, {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}},
        {'V', 4.4, {{{0, 0}, {0, 3}, {2.2, 6}, {4.4, 3}, {4.4, 0}}}},
        {'W', 5, {{{0, 0}, {0, 5}, {1, 6}, {1.5, 6}, {2.5, 5}, {2.5, 2.5}}, {{2.5, 5}, {3.5, 6}, {4, 6}, {5, 5}, {5, 0}}}},
        {'0', 4, {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
        {'1', 2.6, {{{0, 1.4}, {1.4, 0}, {1.4, 6}}, {{0, 6}, {2.8, 6}}}},
        {'2', 4, {{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1, 3}, {0, 4}, {0, 6}, {4, 6}}}},
        {'3', 4, {{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1.5, 3}}, {{3, 3}, {4, 4}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}},
        {'4', 4.2, {{{0, 0}, {0, 3.6}, {4.2, 3.6}}, {{3, 1.6}, {3, 6}}}},
        {'5', 4, {{{4, 0}, {0, 0}, {0, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {0, 6}}}},
        {'6', 4, {{{3.6, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}}},
        {'7', 4, {{{0, 0}, {4, 0}, {4, 1.5}, {2, 3.5}, {2, 6}}}},
        {'8', 4, {{{1, 3}, {0, 2}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1, 3}, {0, 4}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}}}},
        {'9', 4, {{{0.4, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {4, 3}}}},
    };
    return l;
}

// Null for a character without a shape, such as a space or a lower-case letter; callers must test
// for it.
const Letter* find(char c) {
    for (const Letter& l : letters())
        if (l.c == c) return &l;
    return nullptr;
}

// With unit 10, radius 3 and gap 1, an 'A' takes 4 x 10 + 2 x 3 + 10 = 56 pixels. A space takes
// 30, with no radius or gap of its own, and an unknown character takes none.
double advance(char c, const TubeStyle& st) {
    if (c == ' ') return 3.0 * st.unit;
    const Letter* l = find(c);
    return l ? l->width * st.unit + 2 * st.radius + st.gap * st.unit : 0.0;
}

}  // namespace

int tube_text_width(std::string_view s, const TubeStyle& st) {
    double w = 0;
    for (char c : s) w += advance(c, st);
    // The last letter's gap is not part of the text: with the style above, "AC" is 56 + 56 - 10 =
    // 102 wide.
    if (!s.empty()) w -= st.gap * st.unit;
    return static_cast<int>(std::ceil(w));
}

int tube_text_height(const TubeStyle& st) { return static_cast<int>(std::ceil(6 * st.unit + 2 * st.radius)); }

void draw_tube_text(Canvas& c, int x0, int y0, std::string_view s, const TubeStyle& st) {
    std::vector<Run> runs;
    // Kept as a double, so fractions of a pixel add up along the text instead of being rounded at
    // each letter.
    double pen = x0;
    for (char ch : s) {
        if (const Letter* l = find(ch))
            for (const Run& r : l->runs) {
                Run p;
                // Shifting by the radius puts the outer edge of the tube, not its middle line, at
                // x0 and y0.
                for (const Pt& q : r) p.push_back({pen + st.radius + q.x * st.unit, y0 + st.radius + q.y * st.unit});
                runs.push_back(p);
            }
        // Outside the test, so a space still moves the pen though it draws nothing.
        pen += advance(ch, st);
    }
    draw_runs(c, runs, st);
}

void draw_tube_text_centred(Canvas& c, int cx, int y, std::string_view s, const TubeStyle& st) {
    draw_tube_text(c, cx - tube_text_width(s, st) / 2, y, s, st);
}

}  // namespace ag
