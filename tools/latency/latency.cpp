// How long a key takes to show: sends real key events to the pipewell window through the X
// server's test extension and watches the window's pixels until the falling piece changes.
//
// usage: pipewell-latency [presses] [key]      (DISPLAY names the X server; key an X keysym name)
//        pipewell-latency idle                 (no key: how often the watched rows change by themselves)
// The game must be at the play screen with a piece falling. Before each press the tool waits for
// the piece to take a fall step, so that the change it then sees is the turn and not the next
// step, and then a little longer by a random amount, so that the presses fall evenly between two
// presents; a press that changes nothing within half a second (a piece that looks the same turned,
// or one below the watched rows) is left out and counted as such.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Display_ {
    Display* d = XOpenDisplay(nullptr);
    ~Display_() {
        if (d != nullptr) XCloseDisplay(d);
    }
};

Window find_named(Display* d, Window w, const char* name) {
    char* got = nullptr;
    if (XFetchName(d, w, &got) != 0 && got != nullptr) {
        const bool match = std::strcmp(got, name) == 0;
        XFree(got);
        if (match) return w;
    }
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n) == 0) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && found == 0; ++i) found = find_named(d, kids[i], name);
    if (kids != nullptr) XFree(kids);
    return found;
}

// The watched rows of the well, in the window's pixels: the picture fills a centred 4:3
// rectangle; the well lies at x 100 to 239 of its 320 columns, and its upper half (above any
// water) from row 18 to 110 of 200.
struct Area {
    int x, y, w, h;
};
Area well_area(int ww, int wh) {
    int pw = ww, ph = wh;
    if (ww * 3 >= wh * 4) pw = (wh * 8 + 3) / 6; else ph = (ww * 6 + 4) / 8;
    const int ox = (ww - pw) / 2, oy = (wh - ph) / 2;
    const int x0 = ox + 100 * pw / 320, x1 = ox + 240 * pw / 320;
    const int y0 = oy + 18 * ph / 200, y1 = oy + 110 * ph / 200;
    return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

class Watch {
public:
    Watch(Display* d, Window w, Area a) : d_(d), w_(w), a_(a) {}
    std::vector<unsigned long> grab() {
        std::vector<unsigned long> px;
        XImage* img = XGetImage(d_, w_, a_.x, a_.y, static_cast<unsigned>(a_.w), static_cast<unsigned>(a_.h), AllPlanes, ZPixmap);
        if (img == nullptr) return px;
        px.reserve(static_cast<std::size_t>(a_.w) * static_cast<std::size_t>(a_.h));
        for (int y = 0; y < a_.h; ++y)
            for (int x = 0; x < a_.w; ++x) px.push_back(XGetPixel(img, x, y));
        XDestroyImage(img);
        return px;
    }
    // Polls until the area differs from `from`; the time of the first differing grab, or none.
    bool changes(const std::vector<unsigned long>& from, Clock::time_point until, Clock::time_point& at) {
        while (Clock::now() < until) {
            const auto px = grab();
            const auto now = Clock::now();
            if (!px.empty() && px != from) {
                at = now;
                return true;
            }
        }
        return false;
    }

private:
    Display* d_;
    Window w_;
    Area a_;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const double i = p * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(i);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (i - static_cast<double>(lo));
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const char* key_name = argc > 2 ? argv[2] : "Up";
    Display_ x;
    if (x.d == nullptr) {
        std::fprintf(stderr, "pipewell-latency: no X display\n");
        return 1;
    }
    int ev = 0, er = 0, maj = 0, min = 0;
    if (!XTestQueryExtension(x.d, &ev, &er, &maj, &min)) {
        std::fprintf(stderr, "pipewell-latency: the X server has no test extension\n");
        return 1;
    }
    const Window win = find_named(x.d, DefaultRootWindow(x.d), "pipewell");
    XWindowAttributes attr{};
    if (win == 0 || XGetWindowAttributes(x.d, win, &attr) == 0) {
        std::fprintf(stderr, "pipewell-latency: no pipewell window\n");
        return 1;
    }
    const KeyCode key = XKeysymToKeycode(x.d, XStringToKeysym(key_name));
    if (key == 0) {
        std::fprintf(stderr, "pipewell-latency: no key %s\n", key_name);
        return 1;
    }
    Watch watch(x.d, win, well_area(attr.width, attr.height));
    if (argc > 1 && std::strcmp(argv[1], "idle") == 0) {
        // The falling piece's own steps, and anything else that moves there without a key.
        std::vector<double> gaps;
        auto last = Clock::now();
        const auto end = last + std::chrono::seconds(5);
        for (Clock::time_point at; watch.changes(watch.grab(), end, at); last = at)
            gaps.push_back(std::chrono::duration<double, std::milli>(at - last).count());
        if (gaps.empty()) {
            std::printf("idle: no change in 5 s\n");
            return 0;
        }
        std::printf("idle: %zu changes in 5 s, gaps median %.1f ms, shortest %.1f ms\n", gaps.size(), percentile(gaps, 0.5),
                    *std::min_element(gaps.begin(), gaps.end()));
        return 0;
    }
    std::vector<double> ms;
    std::vector<double> after_step;  // for each press seen: how long after the fall step it was sent
    int unseen = 0;
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> spread(0, 25000);  // microseconds: more than one refresh
    for (int i = 0; i < presses + unseen && unseen < presses * 2; ++i) {
        // In step with the fall: press just after a step, while the next is far off.
        Clock::time_point at;
        const bool stepped = watch.changes(watch.grab(), Clock::now() + std::chrono::seconds(3), at);
        const Clock::time_point step = stepped ? at : Clock::now();
        // A fall step shows at a present, and presents come at a steady rate: a fixed wait would
        // press at the same point between two presents every time. Spread the presses over it.
        std::this_thread::sleep_for(std::chrono::microseconds(40000 + spread(rng)));
        const auto before = watch.grab();
        const auto sent = Clock::now();
        XTestFakeKeyEvent(x.d, key, True, CurrentTime);
        XFlush(x.d);
        const bool seen = watch.changes(before, sent + std::chrono::milliseconds(500), at);
        XTestFakeKeyEvent(x.d, key, False, CurrentTime);
        XFlush(x.d);
        if (!seen) {
            ++unseen;
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(at - sent).count());
        after_step.push_back(std::chrono::duration<double, std::milli>(sent - step).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    if (ms.empty()) {
        std::printf("%s: no press showed (%d tried)\n", key_name, unseen);
        return 1;
    }
    std::printf("%s to the changed picture: median %.1f ms, 90th percentile %.1f ms, 99th percentile %.1f ms, best %.1f, "
                "worst %.1f (%zu presses seen, %d left out)\n",
                key_name, percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.99), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()), ms.size(), unseen);
    // The slow ones, each with how long after the fall step it was pressed: a slow turn that
    // comes at one moment of the fall's rhythm has its cause there.
    const double slow = percentile(ms, 0.5) + 3;
    for (std::size_t i = 0; i < ms.size(); ++i)
        if (ms[i] > slow) std::printf("  slow: press %zu, %.1f ms, sent %.1f ms after a fall step\n", i + 1, ms[i], after_step[i]);
    return 0;
}
