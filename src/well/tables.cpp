// The four constant tables every rule of the well reads, and the compile-time proof that they tell
// the same story about each piece.
#include "well/board.hpp"

namespace pw {

constexpr uchar blrot[16] = {1, 0, 3, 4, 5, 2, 7, 8, 9, 6, 11, 12, 13, 10, 15, 14};

constexpr uchar scdat[8] = {33, 10, 10, 10, 10, 25, 25, 42};

constexpr uchar wtdata[3][11] = {
    {0, 1, 5, 6, 9, 10, 11, 12, 13, 15, 16},   // opens to the right
    {0, 1, 3, 4, 7, 8, 11, 13, 14, 15, 16},    // opens to the left
    {0, 2, 4, 5, 8, 9, 11, 12, 14, 15, 16},    // opens at the top
};

constexpr uchar wbd[16][3] = {
    {0, 1, 0}, {4, 4, 4}, {4, 2, 0}, {0, 2, 4}, {0, 3, 4}, {4, 3, 0}, {4, 2, 0}, {0, 2, 4},
    {0, 3, 4}, {4, 3, 0}, {0, 1, 4}, {4, 3, 4}, {4, 1, 0}, {4, 2, 4}, {4, 1, 4}, {4, 1, 4},
};

namespace {

// The shape of every kind, written down once; every table above is checked against it.
enum : unsigned { kL = 1, kR = 2, kB = 4, kT = 8 };
constexpr unsigned kOpen[16] = {
    kL | kR,            // 0  horizontal
    kB | kT,            // 1  vertical
    kB | kL,            // 2  elbows, first family
    kL | kT,            // 3
    kT | kR,            // 4
    kR | kB,            // 5
    kB | kL,            // 6  elbows, second family
    kL | kT,            // 7
    kT | kR,            // 8
    kR | kB,            // 9
    kL | kR | kT,       // 10 tees
    kB | kR | kT,       // 11
    kL | kR | kB,       // 12
    kB | kL | kT,       // 13
    kL | kR | kB | kT,  // 14 crosses
    kL | kR | kB | kT,  // 15
};

// Pieces only ever turn into pieces of their own family.
constexpr int family(int k) {
    return k < 2 ? 0 : k < 6 ? 1 : k < 10 ? 2 : k < 14 ? 3 : 4;
}

// A quarter turn clockwise on the screen: bottom to left, left to top, top to right, right to bottom.
constexpr unsigned turned(unsigned s) {
    return ((s & kB) ? kL : 0u) | ((s & kL) ? kT : 0u) | ((s & kT) ? kR : 0u) | ((s & kR) ? kB : 0u);
}

constexpr bool in_list(int list, unsigned code) {
    for (int i = 1; i <= 10; ++i) {
        if (wtdata[list][i] == code) return true;
    }
    return false;
}

constexpr bool lists_agree() {
    constexpr unsigned side[3] = {kR, kL, kT};
    for (int list = 0; list < 3; ++list) {
        if (wtdata[list][0] != kEmpty) return false;
        for (int i = 2; i <= 10; ++i) {
            if (wtdata[list][i] <= wtdata[list][i - 1]) return false;  // ascending, no repeats
        }
        for (int k = 0; k < 16; ++k) {
            if (in_list(list, static_cast<unsigned>(k + 1)) != ((kOpen[k] & side[list]) != 0)) return false;
        }
        if (in_list(list, kMarker) || in_list(list, kWall)) return false;
    }
    return true;
}

constexpr unsigned middle_band(unsigned s) {
    const bool l = (s & kL) != 0, r = (s & kR) != 0;
    return l && r ? 1u : l ? 2u : r ? 3u : 4u;
}

constexpr bool bands_agree() {
    for (int k = 0; k < 16; ++k) {
        if (wbd[k][0] != ((kOpen[k] & kB) ? 4u : 0u)) return false;
        if (wbd[k][1] != middle_band(kOpen[k])) return false;
        if (wbd[k][2] != ((kOpen[k] & kT) ? 4u : 0u)) return false;
    }
    return true;
}

constexpr bool turns_agree() {
    for (int k = 0; k < 16; ++k) {
        const int t = blrot[k];
        if (t < 0 || t > 15 || family(t) != family(k)) return false;
        if (kOpen[t] != turned(kOpen[k])) return false;
        if (blrot[blrot[blrot[blrot[k]]]] != k) return false;
    }
    return true;
}

// The landing score goes by shape: 33 a straight pipe, 10 an elbow, 25 a tee, 42 a cross.
constexpr unsigned shape_score(unsigned s) {
    int n = 0;
    for (unsigned b = 1; b <= kT; b <<= 1) n += (s & b) ? 1 : 0;
    if (n == 2) return (s == (kL | kR) || s == (kB | kT)) ? 33u : 10u;
    return n == 3 ? 25u : n == 4 ? 42u : 0u;
}

constexpr bool scores_agree() {
    for (int k = 0; k < 16; ++k) {
        if (scdat[k / 2] != shape_score(kOpen[k])) return false;
    }
    return true;
}

static_assert(lists_agree(), "an opening list disagrees with the shapes of the pieces");
static_assert(bands_agree(), "a band code disagrees with the shape of its piece");
static_assert(turns_agree(), "a turn does not give the turned shape");
static_assert(scores_agree(), "a landing score disagrees with the shape of its piece");

}  // namespace

}  // namespace pw
