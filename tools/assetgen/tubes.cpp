/*
 * Paints pipework by asking of each pixel centre how far it lies from the nearest centre line,
 * instead of drawing the segments one after another; that is why tubes merge at joints without
 * seams. The runs are first broken into segments and their open ends collected, then ends that
 * meet another tube are dropped. What is left is painted in two passes over a padded bounding box,
 * the shadow first and the pipes over it. Pixels outside the shapes keep what the canvas held.
 */
#include "tubes.hpp"

#include <algorithm>
#include <cmath>

namespace ag {
namespace {

struct Seg {
    Pt a, b;
};
// dir has length 1, so products with it measure pixels along and across the tube.
struct End {
    Pt p, dir;  // dir: along the tube, out of it
};

}  // namespace

void draw_runs(Canvas& c, const std::vector<Run>& runs, const TubeStyle& st) {
    std::vector<Seg> segs;
    std::vector<End> ends;
    double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
    for (const Run& p : runs) {
        for (const Pt& q : p) {
            minx = std::min(minx, q.x), maxx = std::max(maxx, q.x);
            miny = std::min(miny, q.y), maxy = std::max(maxy, q.y);
        }
        // Writing i + 1 < size, not i < size - 1, keeps an empty run from wrapping the unsigned
        // count.
        for (std::size_t i = 0; i + 1 < p.size(); ++i) segs.push_back({p[i], p[i + 1]});
        if (p.size() < 2 || !st.flanges) continue;
        const bool closed = std::hypot(p.front().x - p.back().x, p.front().y - p.back().y) < 0.5;
        if (closed) continue;
        // Points from b towards a, so the end itself goes first: an end at (10, 5) with its
        // neighbour at (30, 5) gives (-1, 0), out of the tube.
        auto unit = [](Pt a, Pt b) {
            const double l2 = std::hypot(a.x - b.x, a.y - b.y);
            return Pt{(a.x - b.x) / l2, (a.y - b.y) / l2};
        };
        ends.push_back({p.front(), unit(p[0], p[1])});
        ends.push_back({p.back(), unit(p[p.size() - 1], p[p.size() - 2])});
    }
    if (segs.empty()) return;
    // an end that runs into another tube is a joint, not a free end
    std::vector<End> free_ends;
    for (const End& e : ends) {
        int touching = 0;
        for (const Seg& g : segs) {
            const double vx = g.b.x - g.a.x, vy = g.b.y - g.a.y, l2 = vx * vx + vy * vy;
            const double t = l2 > 0 ? std::clamp(((e.p.x - g.a.x) * vx + (e.p.y - g.a.y) * vy) / l2, 0.0, 1.0) : 0;
            if (std::hypot(g.a.x + t * vx - e.p.x, g.a.y + t * vy - e.p.y) < 0.5) ++touching;
        }
        // An end always touches its own segment, so a count of 1 means free; an end resting on the
        // middle of another tube counts 2 and gets no collar.
        if (touching <= 1) free_ends.push_back(e);
    }

    const double R = st.radius;
    // The minimums keep collars visible on thin tubes: radius 5 gives 6.4 by 2.75, radius 2.6
    // gives 3.6 by 2.
    const double flange_r = R + std::max(1.0, R * 0.28), flange_len = std::max(2.0, R * 0.55);
    const int margin = static_cast<int>(std::ceil(flange_r)) + 2;
    const int x1 = static_cast<int>(std::floor(minx)) - margin, x2 = static_cast<int>(std::ceil(maxx)) + margin;
    const int y1 = static_cast<int>(std::floor(miny)) - margin, y2 = static_cast<int>(std::ceil(maxy)) + margin;

    // Gives the distance to the closest segment and the unit direction from its centre line to the
    // point, or (0, 0) on the line itself. Clamping t to the segment's ends is what rounds bends
    // and tips.
    auto nearest = [&](double px, double py, double& d, double& nx, double& ny) {
        d = 1e9;
        for (const Seg& g : segs) {
            const double vx = g.b.x - g.a.x, vy = g.b.y - g.a.y, l2 = vx * vx + vy * vy;
            const double t = l2 > 0 ? std::clamp(((px - g.a.x) * vx + (py - g.a.y) * vy) / l2, 0.0, 1.0) : 0;
            const double qx = g.a.x + t * vx, qy = g.a.y + t * vy;
            const double dd = std::hypot(px - qx, py - qy);
            if (dd < d) {
                d = dd;
                nx = dd > 1e-9 ? (px - qx) / dd : 0;
                ny = dd > 1e-9 ? (py - qy) / dd : 0;
            }
        }
    };
    // where a pixel lies on a flange: across (-1..1) and whether inside at all
    auto on_flange = [&](double px, double py, double& across, Pt& axis) {
        for (const End& e : free_ends) {
            const double rx = px - e.p.x, ry = py - e.p.y;
            const double along = rx * e.dir.x + ry * e.dir.y;
            // Signed distance across the tube. For an end facing right with flange_r 6.4, a pixel
            // 3.2 below the centre line gives across 0.5 and axis (0, 1), the direction in which
            // across grows.
            const double side = -rx * e.dir.y + ry * e.dir.x;
            if (along >= -flange_len && along <= 0.8 && std::abs(side) <= flange_r) {
                across = side / flange_r;
                axis = {-e.dir.y, e.dir.x};
                return true;
            }
        }
        return false;
    };

    if (st.shadow > 0)
        for (int y = y1; y <= y2 + static_cast<int>(st.shadow); ++y)
            for (int x = x1; x <= x2 + static_cast<int>(st.shadow); ++x) {
                double d = 1e9, nx = 0, ny = 0, a = 0;
                Pt ax;
                // A shadow pixel is one whose point, moved back up and left by the offset, lies on
                // the pipework, so the same tests serve both passes.
                nearest(x + 0.5 - st.shadow, y + 0.5 - st.shadow, d, nx, ny);
                if (d <= R + 0.5 || on_flange(x + 0.5 - st.shadow, y + 0.5 - st.shadow, a, ax))
                    c.set(x, y, st.shadow_colour);
            }

    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            double d = 1e9, nx = 0, ny = 0, across = 0;
            Pt axis;
            nearest(px, py, d, nx, ny);
            // Collars are tested before the tube because they lie over it and reach further out.
            if (on_flange(px, py, across, axis)) {
                const double s = std::abs(across);
                const double sx = across < 0 ? -axis.x : axis.x, sy = across < 0 ? -axis.y : axis.y;
                int v = std::min(15, tone(tube_light(sx, sy, s)) + 1);
                // The outer 1.2 pixels of a collar become outline, with 0 as the marker for it: at
                // flange_r 6.4 that is beyond 5.2 from the middle.
                if (s > 1.0 - 1.2 / flange_r) v = 0;
                c.set(x, y, v == 0 ? st.outline : metal(st.metal, v));
                continue;
            }
            if (d > R) continue;
            if (d > R - 1.0) {
                c.set(x, y, st.outline);
                continue;
            }
            // From the outside in come outline, metal, rim and water: with radius 5 and window
            // 1.6, water reaches to 1.6, the rim to 2.6 and the outline starts beyond 4.
            if (st.window > 0 && d <= st.window) {
                c.set(x, y, pal::water(static_cast<int>(hash2(x, y, 7) % 6)));
                continue;
            }
            int v = tone(tube_light(nx, ny, d / R));
            if (st.window > 0 && d <= st.window + 1.0) v = std::min(v, 3);  // the window's rim
            c.set(x, y, metal(st.metal, v));
        }
}


}  // namespace ag
