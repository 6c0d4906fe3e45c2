// An indexed-colour picture in memory: what every file of the game is drawn on before it is
// encoded. Drawing outside the picture is clipped, never an error.
#pragma once
#include <cstdint>
#include <vector>

namespace ag {

class Canvas {
public:
    Canvas(int w, int h, std::uint8_t fill = 0) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, fill) {}

    int w() const { return w_; }
    int h() const { return h_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    std::uint8_t get(int x, int y) const { return inside(x, y) ? px_[idx(x, y)] : 0; }
    void set(int x, int y, std::uint8_t c) {
        if (inside(x, y)) px_[idx(x, y)] = c;
    }
    const std::vector<std::uint8_t>& pixels() const { return px_; }

    void fill(std::uint8_t c) { px_.assign(px_.size(), c); }
    // Inclusive corners, as the game's own rectangles.
    void rect(int x1, int y1, int x2, int y2, std::uint8_t c);
    void frame(int x1, int y1, int x2, int y2, std::uint8_t c);
    void hline(int x1, int x2, int y, std::uint8_t c) { rect(x1, y, x2, y, c); }
    void vline(int x, int y1, int y2, std::uint8_t c) { rect(x, y1, x, y2, c); }
    // A raised or sunk edge: light on top and left, dark on bottom and right (swapped when sunk).
    void bevel(int x1, int y1, int x2, int y2, std::uint8_t light, std::uint8_t dark);
    void line(int x1, int y1, int x2, int y2, std::uint8_t c);
    void disc(double cx, double cy, double r, std::uint8_t c);

    // Copies `src` with its top-left at (x, y); with `transparent`, source 0 leaves this one.
    void blit(const Canvas& src, int x, int y, bool transparent = false);
    Canvas crop(int x, int y, int w, int h) const;
    // The game's rectangle copy: (x1,y1)-(x2,y2) to (x,y), correct when the two overlap.
    void copy_rect(int x1, int y1, int x2, int y2, int x, int y);

private:
    std::size_t idx(int x, int y) const { return static_cast<std::size_t>(y) * w_ + x; }
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

// A small fixed-seed generator of our own, so every run writes the same bytes.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    double unit() { return (next() >> 8) / 16777216.0; }
    double range(double a, double b) { return a + (b - a) * unit(); }

private:
    std::uint32_t s_;
};

// A hash of a position: a repeatable "random" value without a generator's order dependence.
inline std::uint32_t hash2(int x, int y, std::uint32_t salt = 0) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                      salt * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

}  // namespace ag
