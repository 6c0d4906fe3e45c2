#include "soak_player.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "gfx/resources.hpp"
#include "pc/pc.hpp"
#include "platform/interval.hpp"
#include "platform/multikey.hpp"
#include "well/board.hpp"
#include "well/well.hpp"

namespace soak {

namespace {

constexpr double kWin = 2e6, kLoss = -2e6;
// The weights of what a well after a landing is worth, found by playing many games: an open pipe
// end; a leak the coming pieces cannot all be in time for; one they can, by how little time is
// to spare; and the square of each column's height.
constexpr double kOpenEnd = 200, kDoom = 50000, kLeakSoon = 30000, kHeight = 30;

double fate_penalty(Fate f) {
    switch (f) {
        case Fate::kTakenOut: return -6000.0;  // the fall is faster for the rest of the level
        case Fate::kDead: return -150.0;
        default: return 0.0;
    }
}

// The kinds a piece can be turned into, one of each shape.
int shapes_of(int kind, int (&out)[4]) {
    int n = 0;
    int k = kind;
    for (int i = 0; i < 4; ++i, k = turned(k)) {
        bool seen = false;
        for (int j = 0; j < n; ++j) seen = seen || same_shape(out[j], k);
        if (!seen) out[n++] = k;
    }
    return n;
}

// The piece's bottom edge stays clear of the top of column `col` for `ticks` more ticks.
bool clear_of(const Well& w, int y, int col, int ticks, const Fall& f) {
    return y + f.most_pixels_in(ticks) + kCellH < w.surface - kCellH * w.brdhigh[col];
}

bool may_enter(const Well& w, int y, int col) { return w.brdhigh[col] < (w.surface - y - 1) / kCellH; }

}  // namespace

int Fall::most_pixels_in(int ticks) const {
    if (ticks < 0) ticks = 0;
    const int per = dnlvl < 1 ? 1 : dnlvl;
    return rate ? per * (ticks + 1) : ticks / per + 1;
}

Fall fall_from_game() {
    Fall f;
    f.rate = pw::chchk == &pw::_michk;
    f.dnlvl = pw::dnlvl;
    return f;
}

bool reachable(const Well& w, int x, int y, int col, const Fall& f) {
    if (col == x) return true;
    const int step = col < x ? -1 : 1;
    const int n = col < x ? x - col : col - x;
    // A move comes at most two ticks after the one before; the first within two ticks of now.
    int at = x;
    for (int k = 1; k <= n; ++k) {
        const int when = 2 * k + 1;
        if (!clear_of(w, y, at, when, f)) return false;
        at += step;
        if (!may_enter(w, y + f.most_pixels_in(when), at)) return false;
    }
    return true;
}

int preview_kind() {
    const std::uint8_t* v = pc::vram();
    for (int k = 0; k < 16; ++k) {
        const pw::uchar* tile = pw::block[0][k] + 4;
        bool same = true;
        for (int r = 0; r < kCellH && same; ++r) {
            same = std::memcmp(v + (pw::kPreviewY + r) * 320 + pw::kPreviewX, tile + r * 20, 20) == 0;
        }
        if (same) return k;
    }
    return -1;
}

// ---- the planner --------------------------------------------------------------------------------

double Planner::leaf(const Well& w, Fate fate) const {
    double v = fate_penalty(fate);
    v -= kOpenEnd * open_ends(w);
    // Each place the water would leak needs its pieces before the water gets there, one piece a
    // landing, the most pressing first.
    LeakSite sites[32];
    const int n = leak_sites(w, 12, sites, 32);
    int needed = 0;
    for (int i = 0; i < n; ++i) {
        needed += sites[i].need;
        const int slack = sites[i].when - needed;
        v -= slack < 0 ? kDoom : kLeakSoon / ((slack + 1) * (slack + 1));
    }
    const int top6 = w.surface - kCellH * w.brdhigh[6];
    if (top6 <= kStartColumnLimit + kCellH) {
        v -= 20000.0;
    } else if (top6 <= kStartColumnLimit + 2 * kCellH) {
        v -= 2000.0;
    }
    for (int c = 0; c < kCols; ++c) v -= kHeight * w.brdhigh[c] * w.brdhigh[c];
    return v;
}

namespace {

struct Option {
    Well w;
    Landing l;
    Placement p;
    double v = 0;
};

// Every landing of `kind` that a piece at (x, y) can still reach.
int options(const Well& w, int x, int y, int kind, const Fall& f, const Sides* live, Option* out) {
    int n = 0;
    int kinds[4];
    const int nk = shapes_of(kind, kinds);
    for (int i = 0; i < nk; ++i) {
        for (int col = 0; col < kCols; ++col) {
            if (!reachable(w, x, y, col, f)) continue;
            Option& o = out[n++];
            o.w = w;
            o.l = land(o.w, col, kinds[i], live != nullptr ? &live[col] : nullptr);
            o.p = {col, kinds[i]};
        }
    }
    return n;
}

// The search's wells, used again for every piece: this piece's landings and, for each, the
// preview's.
Option g_first[28];
Option g_second[28][28];

bool over(const Landing& l) { return l.verdict != 0; }
double outcome(const Landing& l) { return l.verdict == 3 ? kLoss : kWin; }

}  // namespace

double Planner::unknown(const Well& w, const Fall& f) const {
    // One kind of each family stands for it, every turn of it tried, weighed by how many of the
    // sixteen kinds the family has.
    struct Family { int kind, weight; };
    static constexpr Family kFamilies[] = {{0, 2}, {2, 8}, {10, 4}, {14, 2}};
    double sum = 0;
    Option opts[28];
    for (const Family& fam : kFamilies) {
        const int n = options(w, 6, pw::kStartY, fam.kind, f, nullptr, opts);
        double best = kLoss;
        for (int i = 0; i < n; ++i) {
            const double v = over(opts[i].l) ? outcome(opts[i].l) : leaf(opts[i].w, opts[i].l.fate);
            if (v > best) best = v;
        }
        sum += best * fam.weight;
    }
    return sum / 16.0;
}

Placement Planner::choose(const Well& w, int x, int y, int kind, int next, const Fall& f, const Sides* live) {
    std::uniform_real_distribution<double> noise(0.0, 25.0);
    Option* const first = g_first;
    int n2[28] = {};
    const int n1 = options(w, x, y, kind, f, live, first);
    if (n1 == 0) return {x, kind};
    // Two pieces deep: this one and the preview's best answer to it.
    for (int i = 0; i < n1; ++i) {
        Option& a = first[i];
        if (over(a.l)) {
            a.v = outcome(a.l);
        } else if (next < 0) {
            a.v = leaf(a.w, a.l.fate);
        } else {
            n2[i] = options(a.w, 6, pw::kStartY, next, f, nullptr, g_second[i]);
            double best = kLoss;
            for (int j = 0; j < n2[i]; ++j) {
                Option& b = g_second[i][j];
                b.v = over(b.l) ? outcome(b.l) : leaf(b.w, b.l.fate);
                if (b.v > best) best = b.v;
            }
            a.v = best + fate_penalty(a.l.fate);
        }
        a.v += noise(rng_);
    }
    int order[28];
    for (int i = 0; i < n1; ++i) order[i] = i;
    std::sort(order, order + n1, [first](int p, int q) { return first[p].v > first[q].v; });
    const Option& top = first[order[0]];
    if (next < 0 || over(top.l) || top.v >= kWin) return top.p;

    // The few best a third piece deep, whatever it may be.
    constexpr int kBeam = 4;
    double best_v = -std::numeric_limits<double>::infinity();
    Placement best = top.p;
    for (int k = 0; k < kBeam && k < n1; ++k) {
        const int i = order[k];
        if (over(first[i].l)) continue;
        Option* bs = g_second[i];
        int border[28];
        for (int j = 0; j < n2[i]; ++j) border[j] = j;
        std::sort(border, border + n2[i], [bs](int p, int q) { return bs[p].v > bs[q].v; });
        double v3 = kLoss;
        for (int m = 0; m < kBeam && m < n2[i]; ++m) {
            const Option& b = bs[border[m]];
            const double v = over(b.l) ? outcome(b.l)
                                       : unknown(b.w, f) + fate_penalty(b.l.fate) + fate_penalty(first[i].l.fate);
            if (v > v3) v3 = v;
        }
        v3 += noise(rng_);
        if (v3 > best_v) {
            best_v = v3;
            best = first[i].p;
        }
    }
    return best;
}

Placement Planner::any(const Well& w, int x, int y, int kind, const Fall& f) {
    std::vector<Placement> all;
    int k = kind;
    for (int i = 0; i < 4; ++i, k = turned(k)) {
        for (int col = 0; col < kCols; ++col) {
            if (reachable(w, x, y, col, f)) all.push_back({col, k});
        }
    }
    if (all.empty()) return {x, kind};
    return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(rng_)];
}

// ---- the player ---------------------------------------------------------------------------------

void Player::reset() {
    release();
    have_piece_ = false;
    last_y_ = 1 << 20;
    gap_ = 0;
}

void Player::press(Held k) {
    std::uint8_t scan = 0;
    switch (k) {
        case Held::kUp: scan = pw::kKeyUp; break;
        case Held::kLeft: scan = pw::kKeyLeft; break;
        case Held::kRight: scan = pw::kKeyRight; break;
        case Held::kDown: scan = pw::kKeyDown; break;
        case Held::kNone: return;
    }
    keys_.emplace_back(scan, 0);
    held_ = k;
    held_frames_ = 0;
}

void Player::release() {
    std::uint8_t scan = 0;
    switch (held_) {
        case Held::kUp: scan = pw::kKeyUp; break;
        case Held::kLeft: scan = pw::kKeyLeft; break;
        case Held::kRight: scan = pw::kKeyRight; break;
        case Held::kDown: scan = pw::kKeyDown; break;
        case Held::kNone: return;
    }
    keys_.emplace_back(static_cast<std::uint8_t>(scan | 0x80), 0);
    held_ = Held::kNone;
}

bool Player::can_enter(int col, int ticks_ahead) const {
    if (col < 0 || col >= kCols) return false;
    const Fall f = fall_from_game();
    const int y = pw::y + (ticks_ahead > 0 ? f.most_pixels_in(ticks_ahead) : 0);
    return pw::brdhigh[col] < (pw::surface - y - 1) / kCellH;
}

// The game's own side tests for a landing in each column, asked with the globals set as they
// stand right after such a landing and put back exactly afterwards; the model must agree.
void Player::live_sides(const Well& w, Sides (&out)[kCols]) {
    const pw::sint saved_x = pw::x;
    for (int c = 0; c < kCols; ++c) {
        const int h = pw::brdhigh[c];
        Well after = w;
        if (h < kRows) {
            after.board[c + 1][h] = 1;
            after.brdhigh[c] = static_cast<std::uint8_t>(h + 1);
        }
        const Sides rules = sides_at(after, c);
        if (h >= kRows) {
            out[c] = rules;
            continue;
        }
        const pw::uchar saved_cell = pw::board[c + 1][h];
        const pw::uchar saved_high = pw::brdhigh[c];
        pw::board[c + 1][h] = 1;
        pw::brdhigh[c] = static_cast<pw::uchar>(h + 1);
        pw::x = static_cast<pw::sint>(c);
        Sides game;
        game.accepts_left = pw::blchk(0) == 1;
        game.accepts_right = pw::blchk(1) == 1;
        game.fed_from_below = pw::blchk(2) == 1;
        game.closed_left = pw::notblchk(0) == 1;
        game.closed_right = pw::notblchk(1) == 1;
        game.closed_below = pw::notblchk(2) == 1;
        game.occupied_beside = pw::sidechk() == 1;
        pw::board[c + 1][h] = saved_cell;
        pw::brdhigh[c] = saved_high;
        pw::x = saved_x;
        if (!(game == rules)) fail("the landing's side tests disagree with the rules of the well");
        ++stats_.side_checks;
        out[c] = game;
    }
}

void Player::plan(bool fresh) {
    const Well w = well_from_game();
    const Fall f = fall_from_game();
    if (!fresh) {
        ++stats_.replans;
        if (++replans_ > 30) {
            target_ = {pw::x, pw::blnum};
            return;
        }
    }
    if (fresh && std::uniform_int_distribution<int>(0, 99)(rng_) < 3) {
        ++stats_.planned_random;
        target_ = planner_.any(w, pw::x, pw::y, pw::blnum, f);
        return;
    }
    Sides live[kCols];
    live_sides(w, live);
    target_ = planner_.choose(w, pw::x, pw::y, pw::blnum, next_kind_, f, live);
}

namespace {
// Pictures, not kinds: two kinds drawn alike cannot be told apart in the preview.
bool looks_like(int a, int b) { return std::memcmp(pw::block[0][a], pw::block[0][b], pw::kTileBytes) == 0; }
}  // namespace

void Player::new_piece() {
    release();
    // Within a level the new piece comes straight from the preview. A level's first piece may
    // already have been turned in the level's first frame, by a key held from before.
    if (expect_kind_ >= 0 && !looks_like(pw::blnum, expect_kind_) &&
        (have_piece_ || !looks_like(pw::blnum, turned(expect_kind_)))) {
        fail("the new piece is not the one the preview showed");
    }
    have_piece_ = true;
    gap_ = 1;
    replans_ = 0;
    ++stats_.pieces;
    next_kind_ = preview_kind();
    expect_kind_ = next_kind_;
    if (next_kind_ < 0) ++stats_.previews_unread;
    // Most pieces are dropped; where the fall is fast enough to wait for, some land at its pace.
    const Fall f = fall_from_game();
    if (f.rate) ++stats_.rate_paced;
    const int fast = f.rate ? 25 : f.dnlvl <= 1 ? 20 : f.dnlvl <= 3 ? 4 : 0;
    std::uniform_int_distribution<int> pct(0, 99);
    drop_ = pct(rng_) >= fast;
    if (!drop_) ++stats_.not_dropped;
    extra_tap_ = Held::kNone;
    if (pct(rng_) < 3) {
        constexpr Held taps[] = {Held::kUp, Held::kLeft, Held::kRight};
        extra_tap_ = taps[std::uniform_int_distribution<int>(0, 2)(rng_)];
        ++stats_.stray_taps;
    }
    plan(true);
}

void Player::frame() {
    if (pw::y < last_y_) new_piece();
    last_y_ = pw::y;
    if (!have_piece_) return;
    if (gap_ > 0) {
        --gap_;
        return;
    }
    switch (held_) {
        case Held::kUp:
            if (pw::blnum != from_kind_) {
                if (pw::blnum != turned(from_kind_)) fail("a turn did not give the kind that follows");
                ++stats_.turns;
                release();
                gap_ = 2;
            } else if (++held_frames_ > 2000) {
                fail("a tap of Up did not turn the piece");
            }
            return;
        case Held::kLeft:
        case Held::kRight: {
            const int step = held_ == Held::kLeft ? -1 : 1;
            if (pw::x != from_x_) {
                if (pw::x != from_x_ + step) fail("a sideways move went another way than the key");
                ++stats_.moves;
                release();
                gap_ = 1;
            } else if (!can_enter(from_x_ + step, 0)) {
                release();
                plan(false);
            } else if (++held_frames_ > 20000) {
                fail("a held sideways key did not move the piece for many ticks");
            }
            return;
        }
        case Held::kDown:
            if (pw::dn != 0) {
                release();
            } else if (++held_frames_ > 2000) {
                fail("Down held did not drop the piece");
            }
            return;
        case Held::kNone:
            break;
    }
    if (pw::dn != 0) return;
    if (extra_tap_ != Held::kNone) {
        const Held k = extra_tap_;
        extra_tap_ = Held::kNone;
        if (k == Held::kUp) {
            from_kind_ = pw::blnum;
            press(k);
            return;
        }
        const int step = k == Held::kLeft ? -1 : 1;
        if (can_enter(pw::x + step, 2)) {
            from_x_ = pw::x;
            press(k);
            return;
        }
    }
    if (!same_shape(pw::blnum, target_.kind)) {
        from_kind_ = pw::blnum;
        press(Held::kUp);
        return;
    }
    if (pw::x != target_.col) {
        const int step = target_.col < pw::x ? -1 : 1;
        if (can_enter(pw::x + step, 2)) {
            from_x_ = pw::x;
            press(step < 0 ? Held::kLeft : Held::kRight);
        } else {
            plan(false);
        }
        return;
    }
    if (drop_) press(Held::kDown);
}

}  // namespace soak
