#!/usr/bin/python3
"""The game's page in a real headless Chromium, served from 127.0.0.1.

    web_test.py --site SITE --data RUN_DIR --replay PIPEWELL_REPLAY CASE
    web_test.py ... figures        the page's size, load time, idle load and key latency

CASE is one of: title, play, replay, table, pause, banner, touch, layout, laptop, notices, storage, offline, update, tabs,
watch, watch_speed, options, audit (Lighthouse, --runs N times). Exit status 0 passed, 1 failed.
"""
import argparse
import base64
import gzip
import http.server
import json
import os
import shutil
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    sys.exit("FAIL: python3-selenium is not installed (tools/setup-deps.sh test installs it)")

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def wait_for(what, fn, timeout=30.0, every=0.05):
    end = time.monotonic() + timeout
    while True:
        v = fn()
        if v:
            return v
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(every)


# ---- the game's own files, decoded here ------------------------------------------------------------
def dac_to_8bit(v):
    v &= 0x3F
    return v * 4 + v // 16


def palette(data_dir):
    """screen.dax: 256 entries of 6-bit R, G, B from byte 32, as 8-bit levels."""
    with open(os.path.join(data_dir, "screen.dax"), "rb") as f:
        raw = f.read()[32:800]
    return [tuple(dac_to_8bit(raw[i * 3 + k]) for k in range(3)) for i in range(256)]


def pcx_indices(path):
    """A 320 x 200 PCX picture's palette indices (version 5, RLE, 8 bits)."""
    with open(path, "rb") as f:
        raw = f.read()
    xmin, ymin, xmax, ymax = struct.unpack_from("<4H", raw, 4)
    per_line = struct.unpack_from("<H", raw, 66)[0]
    w, h = xmax - xmin + 1, ymax - ymin + 1
    out, i = bytearray(), 128
    for _ in range(h):
        line = bytearray()
        while len(line) < per_line:
            b = raw[i]
            i += 1
            if b >= 0xC0:
                line += bytes([raw[i]]) * (b & 0x3F)
                i += 1
            else:
                line.append(b)
        out += line[:w]
    check(w == 320 and h == 200, "a full-screen picture is 320 x 200")
    return bytes(out)


def low_table():
    """A score table of low scores (1000, 500, 150, 100, 90 ... 40), so a short game earns a place."""
    b = bytearray(bytes([1, 0, 1, 9, 2, 0, 3, 0, 6, 0, 0, 1]) + struct.pack("<i", 1000))
    for s in (1000, 500, 150, 100, 90, 80, 70, 60, 50, 40):
        b += b"OLD      \0" + struct.pack("<ih", s, 3) + b" " * 15 + b"\0"
    return bytes(b)


def table_names(raw):
    return [raw[16 + 32 * i:16 + 32 * i + 9].decode("latin-1") for i in range(10)]


def leak_script():
    """Level 0 at time 1000: every piece into the start column or the dead columns 1 and 3, so the
    water leaks out of an open pipe top after ten landings."""
    s, t = "at 100 tap enter\n", 240
    for k in (0, 3, 5, 0, 3, 5, 0, 3, 5, 5, 3, 5):
        if k:
            s += "at %d press left\nat %d release left\n" % (t, t + 2 * k)
        s += "at %d tap down\n" % (t + 2 * k + 1)
        t += 2 * k + 8
    return s


# ---- the page -----------------------------------------------------------------------------------------
class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Page:
    """A copy of the site in a scratch folder, served on a free port of 127.0.0.1, in Chromium."""

    def __init__(self, site, headless="--headless", size=(1024, 768)):
        self.root = tempfile.mkdtemp(prefix="pipewell-web-")
        self.site = os.path.join(self.root, "site")
        shutil.copytree(site, self.site)
        handler = lambda *a, **k: QuietHandler(*a, directory=self.site, **k)
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = "http://127.0.0.1:%d/" % self.server.server_address[1]
        for tool in (CHROMIUM, DRIVER):
            if not os.path.exists(tool):
                raise Failure(tool + " is missing (tools/setup-deps.sh test installs chromium and chromium-driver)")
        o = webdriver.ChromeOptions()
        o.binary_location = CHROMIUM
        flags = [headless, "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + os.path.join(self.root, "profile"), "--window-size=%d,%d" % size]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        for f in flags:
            o.add_argument(f)
        o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.d = webdriver.Chrome(service=Service(DRIVER), options=o)
        self.d.set_script_timeout(60)

    def before_scripts(self, code):
        """Runs code in every page this browser loads, before the page's own scripts."""
        self.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": code})

    def phone(self, w, h, touch=True, scale=2):
        """The viewport of a phone or tablet of w x h CSS pixels, with a touch screen or without."""
        # The touch screen first: the page looks at it again when the size changes.
        self.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1})
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": w, "height": h, "deviceScaleFactor": scale, "mobile": touch})

    def centre(self, element_id):
        r = self.js("var r = document.getElementById(arguments[0]).getBoundingClientRect();"
                    "return [r.left + r.width / 2, r.top + r.height / 2];", element_id)
        return r[0], r[1]

    def touch(self, kind, points):
        self.d.execute_cdp_cmd("Input.dispatchTouchEvent",
                               {"type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]})

    def finger(self, element_id, hold):
        """A finger on a button for hold seconds."""
        x, y = self.centre(element_id)
        self.touch("touchStart", [(x, y)])
        time.sleep(hold)
        self.touch("touchEnd", [])

    def put(self, name, data):
        with open(os.path.join(self.site, name), "wb") as f:
            f.write(data)

    def open(self, query=""):
        self.d.get(self.base + "index.html" + query)
        wait_for("the page to start", lambda: self.js("return !!(window.pipewell && pipewell.ready)"), 60)

    def js(self, code, *args):
        return self.d.execute_script(code, *args)

    def ticks(self):
        return self.js("return pipewell.ticks()")

    def wait_tick(self, tick, timeout=60):
        wait_for("tick %d" % tick, lambda: self.ticks() >= tick, timeout)

    def screen(self):
        """The 320 x 200 picture the canvas shows, as R G B bytes."""
        b64 = self.js("""
            var d = pipewell.work.getContext('2d').getImageData(0, 0, 320, 200).data, s = '';
            for (var i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
            return btoa(s);""")
        return base64.b64decode(b64)

    def key(self, k, hold=0.04):
        ActionChains(self.d).key_down(k).perform()
        time.sleep(hold)
        ActionChains(self.d).key_up(k).perform()

    def shot(self, path):
        if path:
            self.d.save_screenshot(path)

    def close(self):
        try:
            for entry in self.d.get_log("browser"):
                if entry.get("level") == "SEVERE" and "favicon" not in entry.get("message", ""):
                    print("browser:", entry["message"])
        finally:
            self.d.quit()
            self.server.shutdown()
            shutil.rmtree(self.root, ignore_errors=True)


def rgb_of(indices, pal):
    out = bytearray(len(indices) * 3)
    for i, v in enumerate(indices):
        out[i * 3:i * 3 + 3] = bytes(pal[v])
    return bytes(out)


# ---- the cases ----------------------------------------------------------------------------------------
def case_title(p, a):
    """The title settles and the canvas shows init_2.vor in the palette's colours; the upscaled
    canvas shows the same picture, pixel for pixel."""
    want = rgb_of(pcx_indices(os.path.join(a.data, "init_2.vor")), palette(a.data))
    p.open("?time=1000")
    wait_for("the title picture", lambda: p.screen() == want, 20, 0.02)
    p.shot(a.shots and os.path.join(a.shots, "title.png"))
    f = p.js("""var c = document.getElementById('screen'), x = c.getContext('2d');
        var k = c.width / 320, bad = 0;
        var w = pipewell.work.getContext('2d').getImageData(0, 0, 320, 200).data;
        var big = x.getImageData(0, 0, c.width, c.height).data;
        for (var y = 0; y < 200; y += 7) for (var q = 0; q < 320; q += 5) {
          var i = (y * 320 + q) * 4, j = ((y * k + (k >> 1)) * c.width + q * k + (k >> 1)) * 4;
          for (var n = 0; n < 3; ++n) if (w[i + n] !== big[j + n]) ++bad;
        }
        return [k, bad, c.getBoundingClientRect().width / c.getBoundingClientRect().height];""")
    check(f[0] >= 1 and f[1] == 0, "the whole-number blow-up shows the picture's pixels (%r)" % f)
    check(abs(f[2] - 4 / 3) < 0.01, "the picture is 4:3 on the page (%r)" % f[2])


WELL_TOP, WELL_BOTTOM = 18, 120


def piece_column(rgb):
    """The column whose top part differs most from the empty well (colour of (101, 100))."""
    def px(x, y):
        i = (y * 320 + x) * 3
        return rgb[i:i + 3]
    well = px(101, 100)
    counts = []
    for c in range(7):
        n = 0
        for y in range(WELL_TOP, WELL_BOTTOM, 2):
            for x in range(100 + 20 * c, 120 + 20 * c, 2):
                n += px(x, y) != well
        counts.append(n)
    best = max(range(7), key=lambda c: counts[c])
    return best if counts[best] > 20 else None


def piece_image(rgb, c):
    """The falling piece's 20 x 18 picture in column c, from its top row down."""
    well = rgb[(100 * 320 + 101) * 3:(100 * 320 + 101) * 3 + 3]
    def row(y):
        return rgb[(y * 320 + 100 + 20 * c) * 3:(y * 320 + 120 + 20 * c) * 3]
    for top in range(WELL_TOP, WELL_BOTTOM):
        if row(top) != well * 20:
            return b"".join(row(y) for y in range(top, top + 18))
    return None


# A pad of the standard mapping that the test holds in its hand: window.pad.buttons[i] and
# window.pad.axes[0] are what the page reads.
PAD_STAND_IN = """
(function () {
  var pad = { index: 0, id: 'test pad', connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons: [] };
  for (var i = 0; i < 17; ++i) pad.buttons.push({ pressed: false, value: 0 });
  window.pad = pad;
  window.padPress = function (i, on) { pad.buttons[i] = { pressed: on, value: on ? 1 : 0 }; };
  navigator.getGamepads = function () { return [pad]; };
})();
"""


def case_play(p, a):
    """Start on a pad starts level 0's opening and then its play screen; Left, Right, Up and Down
    move, turn and drop the falling piece; the pad's D-pad moves it and its A button turns it. The
    browser's own keys pass through in play (F5, F11, Alt+Left, Ctrl+R ...); the game's and F1 are taken."""
    opening = rgb_of(pcx_indices(os.path.join(a.data, "scrback1.vor")), palette(a.data))
    p.before_scripts(PAD_STAND_IN)
    p.open("?time=1000")
    p.wait_tick(90)
    p.js("padPress(9, true)")
    p.wait_tick(p.ticks() + 3)
    p.js("padPress(9, false)")
    # The opening fades in over a moment: the picture's layout shows (its colours may be faded).
    def opening_shown():
        s = p.screen()
        return sum(s[i] == opening[i] for i in range(0, len(s), 97)) > 0.97 * len(range(0, len(s), 97))
    wait_for("level 0's opening", opening_shown, 20, 0.05)
    wait_for("the falling piece in column 6", lambda: piece_column(p.screen()) == 6, 20)
    # The level's number stays up a moment longer; the piece takes keys once it is gone.
    p.wait_tick(p.ticks() + 45)
    p.shot(a.shots and os.path.join(a.shots, "play.png"))
    # A key held moves the piece a column, then goes on moving it: each is held until the
    # piece has moved.
    def moved(direction, was):
        def seen():
            c = piece_column(p.screen())
            return c is not None and (c - was) * direction > 0 and c
        return seen
    def hold(k, what, cond):
        ActionChains(p.d).key_down(k).perform()
        try:
            return wait_for(what, cond, 5, 0.01)
        finally:
            ActionChains(p.d).key_up(k).perform()
    c1 = hold(Keys.LEFT, "the piece moved left", moved(-1, 6))
    time.sleep(0.2)
    c2 = hold(Keys.LEFT, "the piece moved further left", moved(-1, c1))
    time.sleep(0.2)
    c3 = hold(Keys.RIGHT, "the piece moved back right", moved(1, c2))
    time.sleep(0.2)
    c3 = piece_column(p.screen())
    # A turn: the same column, another picture of the piece (which, left alone, keeps its
    # picture as it falls).
    before = piece_image(p.screen(), c3)
    time.sleep(0.3)
    check(piece_image(p.screen(), c3) == before, "the falling piece keeps its picture untouched")
    def turned():
        s = p.screen()
        return piece_column(s) == c3 and piece_image(s, c3) not in (None, before)
    hold(Keys.UP, "the piece turned", turned)
    # Down drops it onto the stack: a new piece appears at the top of column 6.
    hold(Keys.DOWN, "the next piece in column 6", lambda: piece_column(p.screen()) == 6)
    check(p.js("return window.scrollY") == 0, "the arrow keys never scroll the page")
    # The pad: its D-pad's left moves the new piece, A turns it.
    p.wait_tick(p.ticks() + 4)
    def pad(button, what, cond):
        p.js("padPress(arguments[0], true)", button)
        try:
            return wait_for(what, cond, 5, 0.01)
        finally:
            p.js("padPress(arguments[0], false)", button)
    c4 = pad(14, "the pad's Left moved the piece", moved(-1, 6))
    time.sleep(0.2)
    c4 = piece_column(p.screen())
    before = piece_image(p.screen(), c4)
    pad(0, "the pad's A turned the piece",
        lambda: piece_column(p.screen()) == c4 and piece_image(p.screen(), c4) not in (None, before))
    check_browser_keys(p)


# The browser's own keys pass through; the game's keys and F1 are taken (kept from the browser).
BROWSER_KEYS = [  # code, key, modifiers, taken
    ("F5", "F5", "", False), ("F11", "F11", "", False), ("F3", "F3", "", False), ("F6", "F6", "", False),
    ("F10", "F10", "", False), ("F12", "F12", "", False), ("ArrowLeft", "ArrowLeft", "alt", False),
    ("ArrowRight", "ArrowRight", "alt", False), ("KeyR", "r", "ctrl", False), ("KeyT", "t", "ctrl", False),
    ("ArrowLeft", "ArrowLeft", "ctrl", False), ("ControlLeft", "Control", "", False), ("AltLeft", "Alt", "", False),
    ("ArrowLeft", "ArrowLeft", "", True), ("ArrowDown", "ArrowDown", "", True), ("KeyA", "a", "", True),
    ("F1", "F1", "", True),
]


def check_browser_keys(p):
    wrong = []
    for code, key, mods, taken in BROWSER_KEYS:
        got = p.js("""var code = arguments[0], key = arguments[1], mods = arguments[2];
            var make = function (type) {
              var e = new KeyboardEvent(type, { code: code, key: key, bubbles: true, cancelable: true,
                                              altKey: mods === 'alt', ctrlKey: mods === 'ctrl' });
              window.dispatchEvent(e);
              return e.defaultPrevented;
            };
            var down = make('keydown');
            make('keyup');
            return down;""", code, key, mods)
        if got != taken:
            wrong.append("%s%s %s" % (mods + "+" if mods else "", code, "taken" if got else "passed through"))
    check(not wrong, "the browser's keys pass through and the game's are taken: wrong for %s" % ", ".join(wrong))
    # F1 opened the options: F1 closes them again.
    p.js("['keydown', 'keyup'].forEach(function (t) { window.dispatchEvent(new KeyboardEvent(t, { code: 'F1', key: 'F1', bubbles: true, cancelable: true })); });")
    wait_for("the options closed by F1", lambda: not p.js("return pipewell.optionsShown"), 5)


def piece_top(rgb, c):
    """The first row of column c below the well's top that is not the empty well."""
    well = rgb[(100 * 320 + 101) * 3:(100 * 320 + 101) * 3 + 3]
    for y in range(WELL_TOP, WELL_BOTTOM):
        if rgb[(y * 320 + 100 + 20 * c) * 3:(y * 320 + 120 + 20 * c) * 3] != well * 20:
            return y
    return None


# Every kind of screen from the smallest phone to a large monitor, upright and on its side: the
# sizes where controls met before (375 x 548, 360 x 560, 412 x 600: Esc over Enter) among them.
LAYOUTS = [(320, 480), (360, 560), (375, 548), (412, 600), (360, 640), (375, 667), (390, 844), (412, 915),
           (600, 960), (768, 1024), (1024, 1366), (480, 320), (548, 375), (560, 360), (640, 360), (667, 375),
           (844, 390), (915, 412), (1024, 768), (1280, 800), (1366, 768), (1920, 1080), (2560, 1440)]
THUMB = ["left", "right", "turn", "drop", "enter", "esc"]
CONTROLS = ["pause", "options", "fullscreen", "type", "touch-mode", "reload"] + THUMB


def layout_faults(p, touch):
    """What is wrong with the page's layout as it stands: controls off the screen, over the
    picture or over each other, a control under 48 px for a finger (24 px for a pointer), Esc
    near Enter."""
    boxes = p.js("""var out = {};
        var ids = ['screen', 'pause', 'options', 'fullscreen', 'type', 'touch-mode', 'legend', 'watching', 'update-text', 'reload', 'left', 'right', 'turn', 'drop', 'enter', 'esc'];
        ids.forEach(function (id) {
          var e = document.getElementById(id), r = e && e.getBoundingClientRect();
          if (r && r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden') out[id] = [r.left, r.top, r.right, r.bottom];
        });
        out.view = [0, 0, window.innerWidth, window.innerHeight];
        return out;""")
    faults = []
    vw = boxes.pop("view")
    pic = boxes.pop("screen", None)
    if not pic:
        return ["no picture"]
    if abs((pic[2] - pic[0]) / (pic[3] - pic[1]) - 4 / 3) > 0.01:
        faults.append("the picture is not 4:3")
    def meets(a, b):
        return a[0] < b[2] - 0.5 and b[0] < a[2] - 0.5 and a[1] < b[3] - 0.5 and b[1] < a[3] - 0.5
    least = 48 if touch else 24
    names = sorted(boxes)
    for n in names:
        b = boxes[n]
        if b[0] < -0.5 or b[1] < -0.5 or b[2] > vw[2] + 0.5 or b[3] > vw[3] + 0.5:
            faults.append(n + " is off the screen %r" % b)
        if meets(b, pic):
            faults.append(n + " lies over the picture")
        if n in CONTROLS and (b[2] - b[0] < least - 0.5 or b[3] - b[1] < least - 0.5):
            faults.append("%s is smaller than %d px (%.0f x %.0f)" % (n, least, b[2] - b[0], b[3] - b[1]))
    for i, m in enumerate(names):
        for n in names[i + 1:]:
            if meets(boxes[m], boxes[n]):
                faults.append(m + " and " + n + " overlap")
    if touch and not all(n in boxes for n in THUMB):
        faults.append("a touch button is missing: %s" % [n for n in THUMB if n not in boxes])
    if "enter" in boxes and "esc" in boxes:
        e, x = boxes["enter"], boxes["esc"]
        apart = max(e[0] - x[2], x[0] - e[2], e[1] - x[3], x[1] - e[3])
        if apart < 96:
            faults.append("Esc is %.0f px from Enter (96 at least)" % apart)
    return faults


def check_layouts(p, a, touch):
    faults = []
    for w, h in LAYOUTS:
        p.phone(w, h, touch, 1)
        wait_for("the layout at %dx%d" % (w, h), lambda: p.js("return [window.innerWidth, window.innerHeight]") == [w, h], 5)
        p.js("return new Promise(function (r) { requestAnimationFrame(function () { requestAnimationFrame(r); }); })")
        faults += ["%dx%d %s: %s" % (w, h, "touch" if touch else "desk", f) for f in layout_faults(p, touch)]
        p.shot(a.shots and os.path.join(a.shots, "layout-%dx%d-%s.png" % (w, h, "touch" if touch else "desk")))
    check(not faults, "the layouts: " + "; ".join(faults))


def case_touch(p, a):
    """On a phone: a 50 ms tap on Left or Right moves the piece one column, 10 taps out of 10; a
    finger held on Left moves it on as a held key does; swipes and pinches neither scroll nor zoom
    the page."""
    p.phone(390, 844)
    p.open("?time=1000")
    check(p.js("return document.body.classList.contains('touch') && document.body.classList.contains('portrait')"),
          "the phone gets the touch layout")
    p.wait_tick(90)
    p.finger("enter", 0.05)
    wait_for("the falling piece in column 6", lambda: piece_column(p.screen()) == 6, 20)
    p.wait_tick(p.ticks() + 45)
    p.wait_tick(p.ticks() + 30)
    p.shot(a.shots and os.path.join(a.shots, "touch-play.png"))
    moves, tries = [], 0
    while len(moves) < 10:
        tries += 1
        check(tries < 30, "too many tries for ten taps (%r)" % moves)
        s = p.screen()
        c = piece_column(s)
        if c is None:
            p.wait_tick(p.ticks() + 2)
            continue
        top = piece_top(s, c)
        if top > WELL_TOP + 24:
            # Low in the well a neighbour's stack may bar the way: drop it, tap the next one.
            p.finger("drop", 0.25)
            wait_for("a new piece", lambda: (lambda s2: piece_column(s2) is not None and
                                             piece_top(s2, piece_column(s2)) < top)(p.screen()), 10, 0.02)
            continue
        side = "left" if c >= 3 else "right"
        p.finger(side, 0.05)
        p.wait_tick(p.ticks() + 6)  # three of the game's looks at the keys: a second move would show by now
        s2 = p.screen()
        c2 = piece_column(s2)
        if c2 is None or piece_top(s2, c2) < top:
            continue  # the piece landed and a new one came: this tap does not count
        moves.append(c2 - c)
    check(moves == [(-1 if m < 0 else 1) for m in moves] and all(abs(m) == 1 for m in moves),
          "each 50 ms tap moved the piece one column: %r" % moves)
    # A finger held on Left: the piece goes on moving, a column every other tick, as a held key.
    p.wait_tick(p.ticks() + 2)
    c = piece_column(p.screen())
    x, y = p.centre("right" if c < 4 else "left")
    t0 = p.ticks()
    p.touch("touchStart", [(x, y)])
    try:
        wait_for("the piece at the far side", lambda: piece_column(p.screen()) in ((6,) if c < 4 else (0,)), 5, 0.02)
    finally:
        p.touch("touchEnd", [])
    t1 = p.ticks()
    check(t1 - t0 <= 2 * abs(c - (6 if c < 4 else 0)) + 8,
          "a held finger moves the piece a column every other tick (%d columns in %d ticks)" % (abs(c - (6 if c < 4 else 0)), t1 - t0))
    # Swipes and pinches, on the picture and on the buttons.
    for start, end in (((195, 60), (195, 280)), ((300, 120), (20, 120)), ((195, 560), (195, 640))):
        steps = 8
        p.touch("touchStart", [start])
        for k in range(1, steps + 1):
            p.touch("touchMove", [(start[0] + (end[0] - start[0]) * k / steps, start[1] + (end[1] - start[1]) * k / steps)])
        p.touch("touchEnd", [])
    p.touch("touchStart", [(150, 150), (240, 150)])
    for k in range(1, 8):
        p.touch("touchMove", [(150 - 12 * k, 150 - 12 * k), (240 + 12 * k, 150 + 12 * k)])
    p.touch("touchEnd", [])
    p.d.execute_cdp_cmd("Input.synthesizePinchGesture", {"x": 195, "y": 150, "scaleFactor": 2.5, "gestureSourceType": "touch"})
    p.d.execute_cdp_cmd("Input.synthesizePinchGesture", {"x": 195, "y": 600, "scaleFactor": 2.5, "gestureSourceType": "touch"})
    view = p.js("return [window.visualViewport.scale, window.scrollX, window.scrollY, document.scrollingElement.scrollTop]")
    check(view == [1, 0, 0, 0], "no zoom and no scroll after swipes and pinches: %r" % view)
    check(not p.js("return pipewell.ended"), "the game plays on after the gestures")


# A laptop with a touch screen beside its touchpad: the touchpad is the first pointer.
TOUCH_LAPTOP_STAND_IN = """
(function () {
  var mm = window.matchMedia.bind(window);
  var laptop = { '(pointer: coarse)': false, '(pointer: fine)': true, '(any-pointer: coarse)': true, '(any-pointer: fine)': true };
  window.matchMedia = function (q) {
    if (q in laptop) return { matches: laptop[q], media: q, addListener: function () {}, removeListener: function () {},
                              addEventListener: function () {}, removeEventListener: function () {} };
    return mm(q);
  };
  Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { get: function () { return 10; }, configurable: true });
})();
"""


def case_layout(p, a):
    """At every size of the table, with a touch screen and without: no control over another or
    over the picture, none off the screen or too small for its finger or pointer, Esc far from
    Enter, the picture 4:3."""
    p.open("?time=1000")
    check_layouts(p, a, True)
    check_layouts(p, a, False)


def case_laptop(p, a):
    """A laptop with a touch screen gets the desk's layout and a Touch button that brings the
    thumbs' buttons, kept for the next visit, and takes them away."""
    p.before_scripts(TOUCH_LAPTOP_STAND_IN)
    p.open("?time=1000")
    def kind():
        return p.js("return ['desk', 'touch'].filter(function (c) { return document.body.classList.contains(c); })"
                    " .concat([document.getElementById('touch-mode').offsetParent !== null])")
    check(kind() == ["desk", True], "a touch laptop: the desk's layout and a Touch button (%r)" % kind())
    faults = layout_faults(p, False)
    check(not faults, "the touch laptop's desk layout: " + "; ".join(faults))
    for want in ("touch", "desk"):
        p.d.find_element(By.ID, "touch-mode").click()
        wait_for("the %s layout" % want, lambda: kind()[0] == want, 5)
        faults = layout_faults(p, want == "touch")
        check(not faults, "the touch laptop's %s layout: %s" % (want, "; ".join(faults)))
        p.shot(a.shots and os.path.join(a.shots, "laptop-%s.png" % want))
        if want == "touch":
            p.open("?time=1000")
            check(kind() == ["touch", True], "the thumbs' buttons kept for the next visit (%r)" % kind())


def replay_script():
    return (leak_script() + "at 45 shot a-title.png\nat 100 shot b-intermission.png\n"
            "at 250 shot c-play.png\nat 400 shot d-stack.png\nat 540 shot e-table.png\n"
            "at 545 type abx\nat 555 tap backspace\nat 560 type c\nat 566 tap enter\n"
            "at 600 shot f-entered.png\nat 700 quit\n")


def case_replay(p, a):
    """A replay in the page gives the very bytes pipewell-replay writes, capture for capture."""
    script = replay_script()
    native = tempfile.mkdtemp(prefix="pipewell-native-")
    try:
        for n in os.listdir(a.data):
            if not os.access(os.path.join(a.data, n), os.X_OK):
                shutil.copy(os.path.join(a.data, n), native)
        with open(os.path.join(native, "score.dat"), "wb") as f:
            f.write(low_table())
        with open(os.path.join(native, "s.txt"), "w") as f:
            f.write(script)
        r = subprocess.run([a.replay, "--time", "1000", "s.txt"], cwd=native, capture_output=True, timeout=120)
        want = {n: open(os.path.join(native, n), "rb").read() for n in os.listdir(native) if n.endswith(".png")}
        native_table = open(os.path.join(native, "score.dat"), "rb").read()
    finally:
        shutil.rmtree(native, ignore_errors=True)
    check(len(want) == 6, "the native replay wrote its six captures (%s)" % sorted(want))
    check("ABC      " in table_names(native_table), "the native game entered the name")

    p.put("lost.txt", script.encode())
    p.put("score.dat", low_table())
    p.open("?replay=lost.txt&time=1000&files=score.dat")
    wait_for("the replay's end", lambda: p.js("return pipewell.replayDone"), 120)
    got = p.js("""var out = {};
        for (var n in pipewell.captures) {
          var b = pipewell.captures[n], s = '';
          for (var i = 0; i < b.length; ++i) s += String.fromCharCode(b[i]);
          out[n] = btoa(s);
        }
        return out;""")
    got = {n: base64.b64decode(v) for n, v in got.items()}
    check(sorted(got) == sorted(want), "the same captures (%s against %s)" % (sorted(got), sorted(want)))
    for n in sorted(want):
        check(got[n] == want[n], "%s is byte for byte the native capture" % n)
    check(p.js("return pipewell.replayStatus") == r.returncode, "the same exit status")
    check(p.js("return pipewell.replayText") == r.stdout.decode("utf-8"), "the same text screen")
    links = p.d.find_elements(By.CSS_SELECTOR, "#captures a[download]")
    check(len(links) == len(want), "every capture offered for download")

    # What goes wrong is said on the page, in pipewell-replay's words; what is not a file beside
    # the page is never fetched.
    for query, words in (("?replay=missing.txt", ["cannot fetch missing.txt: 404", "cannot read missing.txt"]),
                         ("?replay=lost.txt&time=abc", ["--time needs a whole number from 0 up, not 'abc'"]),
                         ("?replay=lost.txt&time=-5", ["not '-5'"]),
                         ("?replay=lost.txt&time=99999999999999999999", ["later than the machine can count"]),
                         ("?replay=http://127.0.0.2/lost.txt", ["is not a file beside this page"]),
                         ("?replay=../site/lost.txt", ["is not a file beside this page"]),
                         ("?replay=//127.0.0.2/lost.txt", ["is not a file beside this page"]),
                         ("?replay=lost.txt&files=../score.dat", ["files=../score.dat is not a plain file name"])):
        p.open(query)
        wait_for("the replay's end (%s)" % query, lambda: p.js("return pipewell.replayDone"), 30)
        check(p.js("return pipewell.replayStatus") == 2, "status 2 for %s" % query)
        shown = p.d.find_element(By.ID, "banner-text").text
        for w in words:
            check(w in shown, "%s says %r on the page: %r" % (query, w, shown[-300:]))

    # A long replay (hours of the machine's time) lets the page have its thread as it runs: the
    # page's timers go on, the longest wait between two well under a second.
    gaps = p.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
        window.frameGap = 0;
        (function () {
          var last = 0, id = setInterval(function () {
            var t = performance.now();
            if (last && window.pipewell) frameGap = Math.max(frameGap, t - last);
            last = t;
            if (window.pipewell && pipewell.replayDone) clearInterval(id);
          }, 10);
        })();"""})["identifier"]
    p.put("long.txt", b"at 100 tap enter\nat 200000 quit\n")
    p.open("?replay=long.txt&time=1000")
    wait_for("the long replay's end", lambda: p.js("return pipewell.replayDone"), 120)
    p.d.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": gaps})
    gap = p.js("return window.frameGap")
    print("replay: the page's longest wait between its timers over a long replay: %.0f ms" % gap)
    check(gap < 1000, "the page stood frozen for %.0f ms while the replay ran" % gap)


WAKE_LOCK_STAND_IN = """
(function () {
  window.wakeLog = [];
  var api = { request: function (type) {
    wakeLog.push('request');
    var s = { type: type, released: false, addEventListener: function () {},
              release: function () { wakeLog.push('release'); s.released = true; return Promise.resolve(); } };
    return Promise.resolve(s);
  } };
  Object.defineProperty(Navigator.prototype, 'wakeLock', { get: function () { return api; }, configurable: true });
})();
"""


def wake_state(p):
    log = p.js("return window.wakeLog")
    return log.count("request") - log.count("release")


def seed_table(p, query="?time=1000"):
    """Opens the page and keeps a table of low scores in the browser's storage."""
    p.open(query)
    wait_for("the storage read", lambda: p.js("return pipewell.storage") != "none", 10)
    p.js("pipewell.FS.writeFile(pipewell.save + '/score.dat', new Uint8Array(arguments[0]));"
         "pipewell.keep('score.dat');", list(low_table()))
    wait_for("the low table kept", lambda: p.js("return pipewell.saves") >= 1, 10)


def kept_files(p):
    """What the browser keeps for the page: {name: bytes}, read from its IndexedDB."""
    got = p.d.execute_async_script("""var done = arguments[0];
        var r = indexedDB.open('/save', 21);
        r.onsuccess = function () {
          var out = {}, c = r.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').openCursor();
          c.onsuccess = function () {
            var x = c.result;
            if (!x) return done(out);
            out[x.key] = x.value.contents ? Array.from(x.value.contents) : null;
            x.continue();
          };
        };
        r.onerror = function () { done(null); };""")
    return {k: bytes(v) if v is not None else None for k, v in (got or {}).items()}


def case_table(p, a):
    """A name entered in the page is on the table after a restart of the browser: the table is
    kept in its storage, and nothing else is (no pictures). The game is played with the touch
    screen's buttons and the name typed on the phone's keyboard as a predictive one sends it. The
    screen is kept awake while the
    level is played, and let go at the next intermission."""
    p.before_scripts(WAKE_LOCK_STAND_IN)
    p.phone(390, 844)
    seed_table(p, "?time=1000&touch")
    p.open("?time=1000&touch")
    check(p.js("return Array.from(pipewell.FS.readFile(pipewell.save + '/score.dat'))") == list(low_table()),
          "the table came back from the browser's storage")
    check(p.js("return pipewell.play(arguments[0])", leak_script()) == 0, "the script is good")
    check(wake_state(p) == 0, "no hold on the screen's sleep at the title and intermission")
    p.wait_tick(300, 60)
    check(wake_state(p) == 1 and p.js("return pipewell.wakeLocked"), "the screen kept awake in play (%r)" % p.js("return wakeLog"))
    p.wait_tick(560, 90)
    saves = p.js("return pipewell.saves")
    # The name as a phone's predictive keyboard gives it: the Keyboard button, then the word
    # composed letter by letter ("a", "ab", "abc") and committed, confirmed with the Enter button.
    wait_for("the letters open by themselves", lambda: p.js("return !document.getElementById('letterpad').hidden"), 10)
    p.finger("type", 0.05)
    wait_for("the keyboard's field", lambda: p.js("return document.activeElement.id") == "name", 5)
    check(p.js("return document.getElementById('letterpad').hidden"), "the Keyboard button puts the letters away")
    compose(p, "abc")
    p.wait_tick(p.ticks() + 12)  # the letters reach the game two ticks apart
    p.shot(a.shots and os.path.join(a.shots, "name-keyboard.png"))
    p.finger("enter", 0.1)
    wait_for("the table written and kept", lambda: p.js("return pipewell.saves") > saves, 30)
    p.shot(a.shots and os.path.join(a.shots, "table.png"))
    # After the table, the next game's intermission: the screen may sleep again.
    wait_for("the screen let go at the intermission", lambda: wake_state(p) == 0, 30)
    check(not p.js("return pipewell.wakeLocked"), "the page holds no wake lock at the intermission")
    # The long press on Esc ends the program; its recording replays natively to the same end.
    table = bytes(p.js("return Array.from(pipewell.FS.readFile(pipewell.save + '/score.dat'))"))
    p.finger("esc", 3.0)
    wait_for("the end of the program", lambda: p.js("return pipewell.ended && !!pipewell.recording"), 20, 0.1)
    check(p.d.find_element(By.ID, "save-recording").is_displayed(), "Save recording is offered")
    rec = p.js("return pipewell.recording")
    status, text, native_table, _ = native_run(a, rec, low_table())
    check(status == p.js("return pipewell.endedStatus") == 1, "the recording replays to the same status (%d)" % status)
    check(text == p.js("return pipewell.endedText"), "the recording replays to the same text screen")
    check(native_table == table, "the recording replays to the same table")
    wait_for("the recording kept", lambda: "/save/last-recording.txt" in kept_files(p), 10)
    kept = kept_files(p)
    check(sorted(kept) == ["/save/last-recording.txt", "/save/score.dat"], "only the table and the recording are kept, no picture: %s" % sorted(kept))
    check(kept["/save/last-recording.txt"] == rec.encode(), "the last recording is kept as it was made")
    p.d.quit()
    # A new browser on the same profile: a restart, not only a reload.
    o = webdriver.ChromeOptions()
    o.binary_location = CHROMIUM
    for f in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--user-data-dir=" + os.path.join(p.root, "profile")]:
        o.add_argument(f)
    if os.geteuid() == 0:
        o.add_argument("--no-sandbox")
    p.d = webdriver.Chrome(service=Service(DRIVER), options=o)
    p.open("?time=1000")
    names = table_names(bytes(p.js("return Array.from(pipewell.FS.readFile(pipewell.save + '/score.dat'))")))
    check("ABC      " in names, "the name is on the table after the restart (%r)" % names)
    check(p.js("return pipewell.FS.readdir(pipewell.save).filter(function (n) { return /\\.vor$/.test(n); }).length") == 0,
          "no picture is laid out beside the table")


def case_name(p, a):
    """A name on a phone with the letter picker: it opens by itself when the name is to be typed
    as the page's own buttons, one for a thumb each (held upright where the thumbs' were; on its
    side over the half of the picture away from the row being typed); a touch per letter and one
    on OK (N + 1 touches) enter it and put the letters away, and they are gone in the next game's
    play."""
    for w, h, name, least in ((390, 844, "XY", 44), (844, 390, "QZ", 48), (740, 360, "JW", 48)):
        p.phone(w, h)
        seed_table(p, "?time=1000&touch")
        p.open("?time=1000&touch")
        check(p.js("return pipewell.play(arguments[0])", leak_script()) == 0, "the script is good")
        wait_for("the name entry", lambda: p.js("return pipewell.naming") >= 0, 90, 0.1)
        wait_for("the letters open by themselves", lambda: p.js("return !document.getElementById('letterpad').hidden"), 10)
        small = p.js("""return Array.from(document.querySelectorAll('#letterpad button')).filter(function (b) {
            var r = b.getBoundingClientRect(); return r.width < arguments[0] || r.height < 48; }).map(function (b) {
            var r = b.getBoundingClientRect(); return b.textContent + ' ' + Math.round(r.width) + 'x' + Math.round(r.height); })""", least)
        check(not small, "%dx%d: every letter's button is thumb-sized: %r are not" % (w, h, small))
        # The row being typed (the table's rows 18 lines apart from line 15, nine lines of letters
        # and underline) stays in sight.
        row = p.js("""var s = document.getElementById('screen').getBoundingClientRect(), k = s.height / 200,
            pad = document.getElementById('letterpad').getBoundingClientRect(), top = s.top + (15 + 18 * pipewell.naming) * k;
            return [top, top + 9 * k, pad.top, pad.bottom];""")
        check(row[1] <= row[2] or row[3] <= row[0], "%dx%d: the letters keep off the row being typed %r" % (w, h, row))
        check(p.js("var r = document.getElementById('letters').getBoundingClientRect(); return r.width >= 48 && r.height >= 48"),
              "the Letters button is thumb-sized")
        p.shot(a.shots and os.path.join(a.shots, "name-letters-%dx%d.png" % (w, h)))
        touches = 0
        for ch in name + "\r":
            at = p.js("""var want = arguments[0], b = Array.from(document.querySelectorAll('#letterpad button')).filter(
                function (b) { return b.textContent === want; })[0], r = b && b.getBoundingClientRect();
                return r ? [r.left + r.width / 2, r.top + r.height / 2] : null;""", "OK" if ch == "\r" else ch)
            check(at is not None, "the letters show %r" % ch)
            p.touch("touchStart", [at])
            p.touch("touchEnd", [])
            touches += 1
            p.wait_tick(p.ticks() + 4)
        p.shot(a.shots and os.path.join(a.shots, "name-entered-%dx%d.png" % (w, h)))
        wait_for("the name entered", lambda: p.js("return pipewell.naming") < 0, 10)
        gone = p.js("return pipewell.optionsShown === 0 && document.getElementById('letterpad').hidden")
        check(touches == len(name) + 1 and gone, "OK put the letters away after N + 1 touches")
        wait_for("the table kept", lambda: name.ljust(9) in table_names(kept_files(p).get("/save/score.dat", low_table())), 20)
        # The next game: nothing of the letters in play.
        def playing():
            p.finger("enter", 0.1)
            return wait_for_quietly(lambda: piece_column(p.screen()) == 6, 3)
        wait_for("the next game's falling piece", playing, 60, 0)
        check(p.js("return pipewell.optionsShown") == 0, "no letters in play")


def wait_for_quietly(fn, timeout):
    try:
        return wait_for("", fn, timeout)
    except Failure:
        return False


def compose(p, word):
    """The word as a phone's predictive keyboard types it into the focused field: composed a
    letter more at a time, then committed whole."""
    for n in range(1, len(word) + 1):
        p.d.execute_cdp_cmd("Input.imeSetComposition", {"text": word[:n], "selectionStart": n, "selectionEnd": n})
        p.wait_tick(p.ticks() + 3)
    p.d.execute_cdp_cmd("Input.insertText", {"text": word})


def case_tabs(p, a):
    """Two tabs of the page save a name at the same moment: both names are kept (each tab ranks
    its own entry into what the other kept, under the browser's lock)."""
    seed_table(p)
    p.put("two.html", b"<!doctype html><body style='margin:0'>"
          b"<iframe id=a src='index.html?time=1000&pause=off' style='width:49vw;height:90vh'></iframe>"
          b"<iframe id=b src='index.html?time=1000&pause=off' style='width:49vw;height:90vh'></iframe></body>")
    p.d.get(p.base + "two.html")
    tab = lambda n, code: p.js("var pw = document.getElementById('%s').contentWindow.pipewell; return pw ? %s : null" % (n, code))
    wait_for("both tabs", lambda: tab("a", "pw.ready") and tab("b", "pw.ready"), 60)
    for n, name in (("a", "abc"), ("b", "xyz")):
        script = leak_script() + "at 545 type %s\nat 566 tap enter\n" % name
        check(p.js("return document.getElementById(arguments[0]).contentWindow.pipewell.play(arguments[1])", n, script) == 0,
              "the script is good")
    wait_for("both names entered", lambda: tab("a", "pw.ticks()") >= 600 and tab("b", "pw.ticks()") >= 600, 120, 0.2)
    for n in ("a", "b"):
        p.d.execute_async_script("document.getElementById(arguments[0]).contentWindow.pipewell.settled().then(arguments[1])", n)
    p.shot(a.shots and os.path.join(a.shots, "tabs.png"))
    names = table_names(kept_files(p)["/save/score.dat"])
    print("tabs: merges %r, table %r" % ([tab("a", "pw.merges"), tab("b", "pw.merges")], names))
    check("ABC      " in names and "XYZ      " in names, "both names kept: %r" % names)


def native_run(a, script_text, table, record=False):
    """pipewell-replay on the script in a scratch folder with the data files and the table:
    (status, stdout, score.dat, the recording it made)."""
    d = tempfile.mkdtemp(prefix="pipewell-native-")
    try:
        for n in os.listdir(a.data):
            if os.path.isfile(os.path.join(a.data, n)) and not os.access(os.path.join(a.data, n), os.X_OK):
                shutil.copy(os.path.join(a.data, n), d)
        if table is not None:
            with open(os.path.join(d, "score.dat"), "wb") as f:
                f.write(table)
        with open(os.path.join(d, "s.txt"), "w") as f:
            f.write(script_text)
        cmd = [a.replay] + (["--record", "rec.txt"] if record else []) + ["s.txt"]
        r = subprocess.run(cmd, cwd=d, capture_output=True, timeout=120)
        read = lambda n: open(os.path.join(d, n), "rb").read() if os.path.exists(os.path.join(d, n)) else None
        return r.returncode, r.stdout.decode("utf-8"), read("score.dat"), read("rec.txt")
    finally:
        shutil.rmtree(d, ignore_errors=True)


def case_watch(p, a):
    """A native recording watched in the page: Space pauses it, Right makes it eight times as
    fast, and it ends as the native run did; Escape stops a second watch. The player's own table
    is never touched by either. A game played in the page and shared as a link is watched from the
    link to the same end; one too long for a link is saved as a file."""
    seed_table(p)
    short = "at 100 tap enter\nat 250 press left\nat 256 release left\nat 262 tap up\nat 270 tap down\nat 330 quit\n"
    status, text, _, rec = native_run(a, short, low_table(), record=True)
    check(rec is not None and rec.startswith(b"#"), "pipewell-replay wrote its recording")
    p.put("native.txt", rec)
    p.open("?watch=native.txt")
    wait_for("watching", lambda: p.js("return pipewell.watch && pipewell.watchName === 'native.txt'"), 20)
    p.wait_tick(20)
    faults = layout_faults(p, False)
    check(not faults, "the watching line among the page's own: %s" % faults)
    p.key(Keys.SPACE, 0.02)
    wait_for("the pause", lambda: "(paused)" in p.d.find_element(By.ID, "watching").text, 5)
    t0 = p.ticks()
    time.sleep(0.4)  # standing still is what is looked for: a stretch with nothing happening
    check(p.ticks() - t0 <= 1, "Space pauses the recording (%d ticks went by)" % (p.ticks() - t0))
    p.key(Keys.SPACE, 0.02)
    # Through the first key at the recording's own pace, where the page's machine naps in the
    # title's wait: a nap must end at the recorded moment of the key, not at the next tick.
    p.wait_tick(110)
    for _ in range(3):
        p.key(Keys.RIGHT, 0.02)
    check(p.js("return pipewell.watchSpeed") == 8, "Right three times: eight times as fast")
    t0 = time.monotonic()
    wait_for("the recording's end", lambda: p.js("return pipewell.watchDone"), 60, 0.1)
    print("watch: the rest of a %.1f s recording watched at x8 (as fast as the page can) in %.1f s" % (330 / 18.2065, time.monotonic() - t0))
    check(p.js("return pipewell.watchStatus") == status, "the watched run ends with the native status")
    shown = p.d.find_element(By.ID, "banner-text").text
    check(text.strip().splitlines()[-1] in shown, "the watched run ends on the native text screen")
    parted = [n for n in p.js("return pipewell.notices") if "the recording ended at" in n]
    check(not parted, "the watched run ends at the recorded moment: %r" % parted)
    p.shot(a.shots and os.path.join(a.shots, "watched.png"))
    p.open("?watch=native.txt")
    wait_for("watching again", lambda: p.js("return pipewell.watch"), 20)
    p.wait_tick(30)
    # Held still, the watching line among the thumbs' buttons at every size.
    p.key(Keys.SPACE, 0.02)
    wait_for("the pause", lambda: "(paused)" in p.d.find_element(By.ID, "watching").text, 5)
    check_layouts(p, a, True)
    p.key(Keys.ESCAPE, 0.02)
    wait_for("watching stopped", lambda: p.js("return pipewell.watchDone && pipewell.watchStopped"), 10)
    check("stopped watching" in p.d.find_element(By.ID, "banner-text").text, "the page says the watch was stopped")
    after = bytes(p.js("return Array.from(pipewell.FS.readFile(pipewell.save + '/score.dat'))"))
    check(after == low_table() and kept_files(p)["/save/score.dat"] == low_table(), "watching left the player's table as it was")
    # Share: a game played in the page, its link opened: the same game watched to the same end,
    # with the table it started with; the recording rides in the fragment, which no browser sends.
    p.open("?time=1000")
    check(p.js("return pipewell.play(arguments[0])", short) == 0, "the script is good")
    wait_for("the page's game to end", lambda: p.js("return pipewell.ended && !!pipewell.recording"), 60, 0.1)
    played = p.js("return [pipewell.endedStatus, pipewell.endedText]")
    p.d.find_element(By.ID, "share").click()
    link = wait_for("the link", lambda: p.js("return pipewell.shareLink"), 5)
    p.shot(a.shots and os.path.join(a.shots, "share.png"))
    check("#rec=" in link and "rec=" not in link.split("#")[0], "the recording is in the link's fragment only")
    p.d.get("about:blank")
    p.d.get(link)
    wait_for("the page to start", lambda: p.js("return !!(window.pipewell && pipewell.ready)"), 60)
    wait_for("the shared game watched", lambda: p.js("return pipewell.watch && pipewell.watchName === 'a shared game'"), 20)
    for _ in range(3):
        p.key(Keys.RIGHT, 0.02)
    wait_for("the shared game's end", lambda: p.js("return pipewell.watchDone"), 60, 0.1)
    check(p.js("return pipewell.watchStatus") == played[0], "the shared game ends as it was played")
    check(played[1].strip().splitlines()[-1] in p.d.find_element(By.ID, "banner-text").text, "on the same text screen")
    # A game too long for a link is saved as a file instead.
    big = "".join("%08x\n" % ((i * 2654435761) & 0xFFFFFFFF) for i in range(8000))
    check(p.js("return pipewell.share(arguments[0])", big) is None, "no link over 32 KB")
    check(any("too long for a link" in n for n in p.js("return pipewell.notices")), "the page says the file is saved instead")



def case_watch_speed(p, a):
    """A recording watched at x2, x4 and x8 runs at two, four and eight times the game's 18.2 ticks
    a second, within 5 %, measured on the page's own clock while the recording plays."""
    script = leak_script() + "at 1400 quit\n"
    _, _, _, rec = native_run(a, script, None, record=True)
    p.put("long.txt", rec)
    p.open("?watch=long.txt")
    wait_for("watching", lambda: p.js("return pipewell.watch"), 20)
    p.wait_tick(20)
    rates = []
    for speed, seconds in ((2, 2.0), (4, 2.0), (8, 3.0)):
        while p.js("return pipewell.watchSpeed") < speed:
            p.key(Keys.RIGHT, 0.02)
        check(p.js("return pipewell.watchSpeed") == speed, "the speed is x%d" % speed)
        p.wait_tick(p.ticks() + 3)  # the new speed's first naps are behind it
        t0, ms0 = p.js("return [pipewell.ticks(), performance.now()]")
        want = 18.2065 * speed
        p.wait_tick(t0 + int(want * seconds))
        t1, ms1 = p.js("return [pipewell.ticks(), performance.now()]")
        rates.append((speed, (t1 - t0) * 1000.0 / (ms1 - ms0)))
    print("watch speed: " + ", ".join("x%d %.1f ticks/s (want %.1f)" % (s, r, 18.2065 * s) for s, r in rates))
    for speed, rate in rates:
        check(abs(rate / (18.2065 * speed) - 1) <= 0.05, "x%d plays %.1f ticks a second, not %.1f" % (speed, rate, 18.2065 * speed))
    check("reaches" not in p.d.find_element(By.ID, "watching").text, "a page that keeps up says nothing of it")
    # A machine too slow for x8 (the page's processor slowed 80 times): the page says the speed
    # it reaches, which is the speed the recording goes at.
    p.d.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 80})
    try:
        wait_for("the speed reached said", lambda: "reaches" in p.d.find_element(By.ID, "watching").text, 10, 0.2)
        p.wait_tick(p.ticks() + 40)
        t0, ms0 = p.js("return [pipewell.ticks(), performance.now()]")
        p.wait_tick(t0 + 60)
        t1, ms1, said = p.js("return [pipewell.ticks(), performance.now(), pipewell.watchReached]")
    finally:
        p.d.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
    reached = (t1 - t0) * 1000.0 / (ms1 - ms0) / 18.2065
    print("watch speed on a slow machine: x%.1f reached, x%.1f said: %r" % (reached, said, p.d.find_element(By.ID, "watching").text))
    # Both are figures of a page struggling (it goes in fits and starts), a second apart: both
    # short of the speed asked, which is what the page must say.
    check(said < 7.6 and reached < 7.6, "the page says x%.1f, the recording goes at x%.1f" % (said, reached))


def case_notices(p, a):
    """The program's notices in the page: "F1: options" on the first start only, drawn by the page
    on its own canvas over the foot of the picture (the picture's canvas shows the machine's
    screen untouched), read out by a status line, gone after its few seconds; a table the browser
    will not keep (its storage full) is said over the picture in the window's words."""
    want = rgb_of(pcx_indices(os.path.join(a.data, "init_2.vor")), palette(a.data))
    p.phone(390, 844)
    p.open("?time=1000")
    wait_for("F1: options", lambda: p.js("return pipewell.shownNotice") == "F1: options", 10)
    wait_for("the title picture", lambda: p.screen() == want, 20, 0.02)
    got = p.js("""var say = document.getElementById('say'), pic = document.getElementById('screen');
        var s = say.getBoundingClientRect(), r = pic.getBoundingClientRect();
        var d = say.getContext('2d').getImageData(0, 0, say.width, say.height).data, lit = 0;
        for (var i = 0; i < d.length; i += 4) if (d[i] > 200) lit++;
        var k = pic.width / 320, c = pic.getContext('2d').getImageData(0, 0, pic.width, pic.height).data;
        var w = pipewell.work.getContext('2d').getImageData(0, 0, 320, 200).data, bad = 0;
        for (var y = 150; y < 200; y += 3) for (var x = 0; x < 320; x += 3) {
          var i = (y * 320 + x) * 4, j = ((y * k + (k >> 1)) * pic.width + x * k + (k >> 1)) * 4;
          for (var n = 0; n < 3; ++n) if (w[i + n] !== c[j + n]) ++bad;
        }
        return { shown: pipewell.shownNotice, visible: say.offsetParent !== null, lit: lit, bad: bad,
                 inside: s.left >= r.left && s.right <= r.right && s.top >= r.top + r.height / 2 && s.bottom <= r.bottom,
                 status: document.getElementById('say-text').textContent };""")
    p.shot(a.shots and os.path.join(a.shots, "notice-first-start.png"))
    check(got["shown"] == "F1: options" and got["visible"] and got["lit"] > 0, "the notice is drawn: %r" % got)
    check(got["inside"], "the notice lies over the foot of the picture: %r" % got)
    check(got["bad"] == 0, "the picture's canvas shows the machine's screen, no notice in it: %r" % got)
    check(got["status"] == "F1: options", "the status line reads the notice: %r" % got)
    wait_for("the notice's end", lambda: p.js("return pipewell.shownNotice === '' && document.getElementById('say').hidden"), 10)
    p.open("?time=1000")
    p.wait_tick(5)
    check(p.js("return pipewell.shownNotice") == "", "no first-start notice on the second visit")
    p.js("IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };"
         "pipewell.FS.writeFile(pipewell.save + '/score.dat', new Uint8Array(arguments[0])); pipewell.keep('score.dat');", list(low_table()))
    wait_for("the table not kept said", lambda: p.js("return pipewell.shownNotice") == "Table not saved: the quota has been exceeded", 10)


def case_storage(p, a):
    """Without IndexedDB, and with IndexedDB refusing to open (storage blocked), the page plays,
    and says on the page that the table cannot be kept; the line, over the top of the picture
    where the play screen has its counters, goes when clicked, or by itself a few seconds later."""
    want = rgb_of(pcx_indices(os.path.join(a.data, "init_2.vor")), palette(a.data))
    for what, code in (("none", "Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });"),
                       ("blocked", "IDBFactory.prototype.open = function () { throw new DOMException('The operation is insecure.', 'SecurityError'); };")):
        sid = p.d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": code})["identifier"]
        p.open("?time=1000")
        wait_for("the title without storage (%s)" % what, lambda: p.screen() == want, 20, 0.05)
        p.wait_tick(100)
        check(p.js("return pipewell.storage") == "lost", "the page knows it keeps nothing (%s)" % what)
        line = p.d.find_element(By.CSS_SELECTOR, "#notice li")
        check(line.is_displayed() and "high-score table" in line.text, "a visible line says so (%s): %r" % (what, line.text))
        if what == "none":
            line.click()
        p.key(Keys.ENTER)
        wait_for("the play screen without storage (%s)" % what, lambda: piece_column(p.screen()) == 6, 20)
        wait_for("the line off the play screen's counters (%s)" % what,
                 lambda: not p.d.find_elements(By.CSS_SELECTOR, "#notice li"), 20)
        p.shot(a.shots and os.path.join(a.shots, "storage-%s.png" % what))
        p.d.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": sid})


def case_offline(p, a):
    """After one visit the page loads and reaches the title with the network gone; the manifest
    parses and names icons that exist, at the sizes it says."""
    want = rgb_of(pcx_indices(os.path.join(a.data, "init_2.vor")), palette(a.data))
    p.open("?time=1000")
    wait_for("the offline copy", lambda: p.js("return !!navigator.serviceWorker.controller"), 30)
    p.d.execute_cdp_cmd("Network.enable", {})
    p.d.execute_cdp_cmd("Network.emulateNetworkConditions",
                        {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
    p.open("?time=1000")
    wait_for("the title offline", lambda: p.screen() == want, 20, 0.05)
    icons = p.d.execute_async_script("""var done = arguments[0];
        fetch('manifest.webmanifest').then(function (r) { return r.json(); }).then(function (m) {
          return Promise.all(m.icons.map(function (i) {
            return new Promise(function (ok) {
              var im = new Image();
              im.onload = function () { ok([i.src, i.sizes, im.naturalWidth + 'x' + im.naturalHeight]); };
              im.onerror = function () { ok([i.src, i.sizes, 'missing']); };
              im.src = i.src;
            });
          })).then(function (l) { done({ name: m.name, display: m.display, orientation: m.orientation || null, icons: l }); });
        }).catch(function (e) { done({ error: String(e) }); });""")
    check("error" not in icons, "the manifest parses offline: %r" % icons)
    check(icons["name"] == "pipewell" and icons["display"] in ("standalone", "fullscreen"), "the manifest's name and display")
    for src, sizes, got in icons["icons"]:
        check(sizes == got, "the icon %s is there at %s (%s)" % (src, sizes, got))
    check(icons["orientation"] is None, "the manifest leaves the orientation to the player (%r)" % icons["orientation"])
    # A launcher cuts its own shape out of a maskable icon: opaque to every edge, and nothing but
    # the background outside the middle circle of 80 % of the side, which every mask keeps.
    masks = p.d.execute_async_script("""var done = arguments[0];
        fetch('manifest.webmanifest').then(function (r) { return r.json(); }).then(function (m) {
          var list = m.icons.filter(function (i) { return i.purpose === 'maskable'; });
          return Promise.all(list.map(function (i) {
            return new Promise(function (ok) {
              var im = new Image();
              im.onload = function () {
                var n = im.naturalWidth, c = document.createElement('canvas');
                c.width = c.height = n;
                var x = c.getContext('2d');
                x.drawImage(im, 0, 0);
                var d = x.getImageData(0, 0, n, n).data, clear = 0, outside = 0, inside = 0;
                for (var y = 0; y < n; ++y) for (var q = 0; q < n; ++q) {
                  var k = (y * n + q) * 4, r = Math.hypot(q + 0.5 - n / 2, y + 0.5 - n / 2);
                  if (d[k + 3] !== 255) clear++;
                  var back = d[k] === d[0] && d[k + 1] === d[1] && d[k + 2] === d[2];
                  if (!back && r > 0.4 * n) outside++;
                  if (!back && r <= 0.4 * n) inside++;
                }
                ok([i.sizes, clear, outside, inside]);
              };
              im.onerror = function () { ok([i.sizes, -1, -1, 0]); };
              im.src = i.src;
            });
          }));
        }).then(done, function (e) { done(String(e)); });""")
    check(sorted(m[0] for m in masks) == ["192x192", "512x512"], "maskable icons at 192 and 512: %r" % masks)
    for sizes, clear, outside, inside in masks:
        check(clear == 0 and outside == 0 and inside > 0,
              "the maskable %s icon: %d see-through pixels, %d drawn outside the safe circle, %d inside" % (sizes, clear, outside, inside))
    caches = p.d.execute_async_script("var done = arguments[0]; caches.keys().then(done);")
    check(len([c for c in caches if c.startswith("pipewell-")]) == 1, "one cache for this version: %r" % caches)
    p.d.execute_cdp_cmd("Network.emulateNetworkConditions",
                        {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})


def new_version(p, marker, days, honest=True):
    """The site as a new build lays it: index.html changed, the service worker naming its new hash
    and a new cache (or, not honest, a worker whose list names a hash the file served is not: a
    half-copied upload, a stale copy on the way). Every file dated days back, as a copy keeps
    its build's dates (`days` back, later than the last version's), and served without
    Cache-Control, as a plain static server does."""
    import hashlib
    import re
    index = os.path.join(p.site, "index.html")
    with open(index, "rb") as f:
        html = f.read().replace(b"</body>", b"<!-- " + marker.encode() + b" -->\n</body>")
    with open(index, "wb") as f:
        f.write(html)
    sw_path = os.path.join(p.site, "sw.js")
    with open(sw_path) as f:
        sw = f.read()
    digest = hashlib.sha256(html if honest else html + b" ").hexdigest()
    sw = re.sub(r"'index.html': '[0-9a-f]+'", "'index.html': '%s'" % digest, sw)
    version = hashlib.sha256((sw + marker).encode()).hexdigest()[:16]
    sw = re.sub(r"pipewell-[0-9a-f]{16}", "pipewell-" + version, sw)
    with open(sw_path, "w") as f:
        f.write(sw)
    days_back(p.site, days)
    return "pipewell-" + version


def days_back(site, days):
    when = time.time() - days * 86400
    for top, _, names in os.walk(site):
        for n in names:
            os.utime(os.path.join(top, n), (when, when))


def caches_of(p):
    return sorted(c for c in p.d.execute_async_script("var done = arguments[0]; caches.keys().then(done);")
                  if c.startswith("pipewell-"))


UPDATE_LAYOUTS = [(1024, 768, False), (1920, 1080, False), (320, 480, True), (390, 844, True), (480, 320, True),
                  (844, 390, True)]


def update_outcome(p):
    """Asks the browser to look for a new version now; the new worker's end: 'installed' (ready,
    waiting for the page), 'redundant' (refused) or 'none' (nothing new)."""
    return p.d.execute_async_script("""var done = arguments[0];
        navigator.serviceWorker.getRegistration().then(function (reg) {
          return reg.update().then(function () {
            var w = reg.installing;
            if (!w) return done(reg.waiting ? 'installed' : 'none');
            var seen = function () { if (w.state === 'installed' || w.state === 'redundant') done(w.state); };
            w.addEventListener('statechange', seen);
            seen();
          });
        }).catch(function (e) { done('error: ' + e); });""")


def case_update(p, a):
    """A site on a plain static server (files dated days back, Last-Modified and no Cache-Control,
    so that the browser's own cache holds them for hours): a new build is fetched past that
    cache, checked file by file, and offered with Reload, which shows the new page; a build whose
    files are not those its list names is refused whole and the old version plays on."""
    want = rgb_of(pcx_indices(os.path.join(a.data, "init_2.vor")), palette(a.data))
    days_back(p.site, 5)
    p.open("?time=1000")
    wait_for("the offline copy", lambda: p.js("return !!navigator.serviceWorker.controller"), 30)
    first = caches_of(p)
    p.open("?time=1000")  # a second visit: the browser's cache holds every file now
    for marker, days, honest, outcome in (("version two", 3, True, "installed"), ("version three", 2, False, "redundant")):
        cache = new_version(p, marker, days, honest)
        check(update_outcome(p) == outcome, "%s: the new worker ends %s" % (marker, outcome))
        if honest:
            wait_for("the page's offer of the new version", lambda: p.js(
                "var b = document.getElementById('reload'); return !!b && b.offsetParent !== null"), 10)
            p.shot(a.shots and os.path.join(a.shots, "update-offered.png"))
            # The offer keeps off the picture (its counters) and every control, on the desk and
            # on phones either way up, and stays until acted on.
            faults = []
            for w, h, touch in UPDATE_LAYOUTS:
                p.phone(w, h, touch, 1)
                wait_for("the layout at %dx%d" % (w, h), lambda: p.js("return [window.innerWidth, window.innerHeight]") == [w, h], 5)
                p.js("return new Promise(function (r) { requestAnimationFrame(function () { requestAnimationFrame(r); }); })")
                check(p.js("var b = document.getElementById('reload'); return !!b && b.offsetParent !== null"),
                      "%dx%d: the new version is still offered" % (w, h))
                faults += ["%dx%d: %s" % (w, h, f) for f in layout_faults(p, touch)]
                p.shot(a.shots and os.path.join(a.shots, "update-offered-%dx%d.png" % (w, h)))
            check(not faults, "the offer among the page's own: " + "; ".join(faults))
            p.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
            p.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            p.d.find_element(By.ID, "reload").click()
            wait_for("the new page", lambda: p.js("return !!(window.pipewell && pipewell.ready) && "
                                                  "document.documentElement.outerHTML.indexOf(arguments[0]) >= 0", marker), 30)
            check(caches_of(p) == [cache], "only the new version's cache is left: %r (was %r)" % (caches_of(p), first))
            kept = cache
        else:
            check(not p.js("var b = document.getElementById('reload'); return !!b && b.offsetParent !== null"),
                  "%s: no new version is offered" % marker)
            check(caches_of(p) == [kept], "%s: the version played on is kept: %r" % (marker, caches_of(p)))
        p.open("?time=1000")
        wait_for("the title (%s)" % marker, lambda: p.screen() == want, 20, 0.05)
        check("version two" in p.js("return document.documentElement.outerHTML"), "%s: the page is version two" % marker)


def case_pause(p, a):
    """A hidden page stops the machine (its ticks and its picture stand still); shown, it goes on;
    with ?pause=off it goes on hidden too."""
    p.open("?time=1000")
    p.wait_tick(100)  # the intermission: its colours move all the time
    main = p.d.current_window_handle
    p.d.switch_to.new_window("tab")
    time.sleep(0.5)
    p.d.switch_to.window(main)
    hidden = p.js("return [document.visibilityState, pipewell.ticks()]")
    # Chromium tells a tab in the background it is hidden; look at it through the other tab.
    p.d.switch_to.new_window("tab")
    other = p.d.current_window_handle
    p.d.switch_to.window(main)
    t0 = p.ticks()
    s0 = p.screen()
    p.d.switch_to.window(other)
    time.sleep(2.0)
    p.d.switch_to.window(main)
    p.d.close() if False else None
    t1 = p.ticks()
    print("pause: while shown %r, ticks %d, back after 2 s: %d" % (hidden, t0, t1))
    check(t1 - t0 <= 6, "the clock stood still while hidden (%d ticks)" % (t1 - t0))
    # Back: it runs on, the picture moves again.
    p.js("window.focus()")
    wait_for("the clock running again", lambda: p.ticks() >= t1 + 18, 5)
    check(p.screen() != s0, "the picture moves again")
    check(p.js("return document.getElementById('paused').hidden"), "no PAUSED once back")
    # ?pause=off: hidden, the game goes on (at the pace a background tab's timers allow).
    p.open("?time=1000&pause=off")
    p.wait_tick(100)
    p.d.switch_to.window(other)
    p.d.switch_to.window(main)
    t0 = p.ticks()
    p.d.switch_to.window(other)
    time.sleep(2.0)
    p.d.switch_to.window(main)
    t1 = p.ticks()
    print("pause=off: hidden for 2 s, %d ticks went by" % (t1 - t0))
    check(t1 - t0 >= 18, "with ?pause=off a hidden page plays on (%d ticks in 2 s)" % (t1 - t0))


def case_banner(p, a):
    """Escape ends the program: the banner appears as text, its 80 columns whole on a phone; Play
    again starts it afresh."""
    p.open("?time=1000")
    p.wait_tick(100)
    p.key(Keys.ESCAPE, hold=2.5)  # still down when the level's opening fades: the way out
    wait_for("the farewell banner", lambda: p.js("return pipewell.ended"), 20)
    text = p.d.find_element(By.ID, "banner-text").text
    check("PIPEWELL version ß for Exhibition" in text, "the banner in code page 437 shown as Unicode: %r" % text[-400:])
    check(p.js("return pipewell.endedStatus") == 1, "the Escape way out's status")
    p.shot(a.shots and os.path.join(a.shots, "banner.png"))
    # On a phone the farewell shows all 80 columns of the terminal, no sideways scrolling.
    for w, h in ((390, 844), (320, 480)):
        p.phone(w, h)
        wait_for("the phone's size", lambda: p.js("return window.innerWidth") == w, 5)
        fit = p.js("var b = document.getElementById('banner-text'); return [b.scrollWidth, b.clientWidth]")
        p.shot(a.shots and os.path.join(a.shots, "banner-%dx%d.png" % (w, h)))
        check(fit[0] <= fit[1] + 1, "the farewell's 80 columns fit a %d px phone (%r)" % (w, fit))
    p.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    p.d.find_element(By.ID, "again").click()
    wait_for("the program started again", lambda: p.js("return pipewell.started") == 2, 10)
    check(not p.d.find_element(By.ID, "banner").is_displayed(), "the banner gone")
    want = rgb_of(pcx_indices(os.path.join(a.data, "init_2.vor")), palette(a.data))
    wait_for("the title again", lambda: p.screen() == want, 20, 0.02)


def case_options(p, a):
    """The pad's Y opens and closes the letter picker. The gear button opens the options over the
    picture and the machine stands still; on the keys page Enter and then A bind A to Left, on the
    pad page the pad's X; Escape closes; both are in the browser's storage as a settings file's
    lines, and after a reload A and then X move the falling piece left. The screen says Full
    screen is Off on a windowed page whatever the file asks, and tap assist On on a touch screen."""
    def shot(name):
        p.shot(a.shots and os.path.join(a.shots, "options-" + name + ".png"))
    def shown():
        return p.js("return pipewell.optionsShown")
    p.before_scripts(PAD_STAND_IN)
    p.open("?time=1000")
    p.wait_tick(90)
    # The pad's Y opens the letter picker over the picture, and closes it again.
    for want in (2, 0):
        p.js("padPress(3, true)")
        wait_for("the letter picker to %s" % ("open" if want else "close"), lambda: shown() == want, 10)
        if want:
            shot("picker")
        p.js("padPress(3, false)")
        time.sleep(0.1)
    p.d.find_element(By.ID, "options").click()
    wait_for("the options to open", lambda: shown() == 1, 10)
    t = p.ticks()
    time.sleep(0.6)
    check(p.ticks() - t <= 1, "the machine went on while the options were open")
    shot("general")
    p.key(Keys.TAB)
    shot("keys")
    p.key(Keys.TAB)
    shot("pad")
    p.key(Keys.TAB)
    p.key(Keys.TAB)  # round to the keys page, on Left's line
    p.key(Keys.ENTER)
    p.key("a")
    shot("bound")
    # On the pad page, Left's first button: the pad's X for it.
    p.key(Keys.TAB)
    p.key(Keys.ENTER)
    p.js("padPress(2, true)")
    wait_for("X bound", lambda: "left = x" in (p.js("return pipewell.optionsText") or ""), 5)
    p.js("padPress(2, false)")
    p.key(Keys.ESCAPE)
    wait_for("the options to close", lambda: shown() == 0, 10)
    text = p.js("return localStorage.getItem('pipewell.ini')") or ""
    check("left = a" in text.splitlines(), "A for Left is not kept: " + repr(text))
    check("left = x, leftx-" in text.splitlines(), "the pad's X for Left is not kept: " + repr(text))
    t = p.ticks()
    p.wait_tick(t + 3, 10)  # going on again

    p.open("?time=1000")  # the pad stands in on every page this browser loads
    p.wait_tick(90)
    p.key(Keys.ENTER)
    wait_for("the falling piece in column 6", lambda: piece_column(p.screen()) == 6, 30)
    p.wait_tick(p.ticks() + 45)
    ActionChains(p.d).key_down("a").perform()
    try:
        c = wait_for("A to move the piece left", lambda: (piece_column(p.screen()) or 6) < 6 and piece_column(p.screen()), 5, 0.01)
    finally:
        ActionChains(p.d).key_up("a").perform()
    time.sleep(0.2)
    c = piece_column(p.screen())
    p.js("padPress(2, true)")
    try:
        wait_for("the pad's X to move the piece left", lambda: (piece_column(p.screen()) or 6) < c, 5, 0.01)
    finally:
        p.js("padPress(2, false)")
    # What the screen shows is what the page is: a file asking for full screen gives a windowed
    # page after a reload (the browser allows none without the player's gesture), and the screen
    # says Off while the file keeps the wish; a touch screen has tap assist, and the screen says On.
    p.js("localStorage.setItem('pipewell.ini', '[window]\\nfullscreen = on\\n')")
    p.open("?time=1000")
    check(p.js("return document.fullscreenElement") is None, "a reloaded page is not in full screen")
    check(p.js("return pipewell.optionShown('fullscreen')") == 0, "the options say Full screen is Off while windowed")
    check("fullscreen = on" in p.js("return localStorage.getItem('pipewell.ini')"), "the file keeps the wish")
    p.phone(390, 844)
    p.open("?time=1000")
    check(p.js("return pipewell.optionShown('tap_assist')") == 1, "the options say tap assist is On on a touch screen")



def case_figures(p, a):
    """Figures only, never a failure of their own: size, load, idle load, key latency."""
    files = ["pipewell.wasm", "pipewell.js", "pipewell.data", "index.html"]
    raw = {f: os.path.getsize(os.path.join(a.site, f)) for f in files}
    gz = {f: len(gzip.compress(open(os.path.join(a.site, f), "rb").read(), 9)) for f in files}
    print("size: " + ", ".join("%s %d B (gzip %d B)" % (f, raw[f], gz[f]) for f in files))
    print("size: total %d B raw, %d B gzip" % (sum(raw.values()), sum(gz.values())))
    want = rgb_of(pcx_indices(os.path.join(a.data, "init_2.vor")), palette(a.data))
    p.d.get(p.base + "index.html?time=1000")
    wait_for("start", lambda: p.js("return !!(window.pipewell && pipewell.ready)"), 60, 0.005)
    # Each new frame is compared with the title in the page itself, at the moment it is shown.
    p.js("""var want = atob(arguments[0]);
        pipewell.onFrame = function (t) {
          var d = pipewell.work.getContext('2d').getImageData(0, 0, 320, 200).data;
          for (var i = 0, j = 0; i < d.length; i += 4, j += 3)
            if (d[i] !== want.charCodeAt(j) || d[i + 1] !== want.charCodeAt(j + 1) || d[i + 2] !== want.charCodeAt(j + 2)) return;
          pipewell.titleAt = t; pipewell.onFrame = null;
        };""", base64.b64encode(want).decode())
    wait_for("the title", lambda: p.js("return pipewell.titleAt"), 20)
    print("load to first title frame: %.0f ms" % p.js("return pipewell.titleAt"))
    p.wait_tick(100)
    p.d.execute_cdp_cmd("Performance.enable", {})
    def task():
        m = p.d.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return {x["name"]: x["value"] for x in m}["TaskDuration"]
    t0, w0 = task(), time.monotonic()
    time.sleep(10)
    t1, w1 = task(), time.monotonic()
    print("intermission, main thread busy: %.1f %% of one core over %.1f s" % (100 * (t1 - t0) / (w1 - w0), w1 - w0))
    # Key to canvas: the play screen, then Left; the first frame that shows the piece moved.
    p.key(Keys.ENTER)
    wait_for("the piece in column 6", lambda: piece_column(p.screen()) == 6, 20)
    p.wait_tick(p.ticks() + 45)
    lat = []
    for col in (5, 4, 3):
        p.js("""var col = arguments[0];
            pipewell.movedAt = 0; pipewell.rafs = 0;
            var count = function () { pipewell.rafs++; if (!pipewell.movedAt) requestAnimationFrame(count); };
            requestAnimationFrame(count);
            pipewell.onFrame = function (t) {
              var d = pipewell.work.getContext('2d').getImageData(100 + 20 * col, 18, 20, 100).data, well = null, n = 0;
              var e = pipewell.work.getContext('2d').getImageData(101, 100, 1, 1).data;
              for (var i = 0; i < d.length; i += 8) if (d[i] !== e[0] || d[i + 1] !== e[1] || d[i + 2] !== e[2]) n++;
              if (n > 60) { pipewell.movedAt = t; pipewell.onFrame = null; }
            };""", col)
        ActionChains(p.d).key_down(Keys.LEFT).perform()
        moved = wait_for("the move", lambda: p.js("return pipewell.movedAt && [pipewell.movedAt - pipewell.lastKeyAt, pipewell.rafs]"), 5, 0.01)
        ActionChains(p.d).key_up(Keys.LEFT).perform()
        lat.append(moved)
        time.sleep(0.3)
    lag = p.js("return [pipewell.lagTotal / pipewell.lagCount, pipewell.lagMax, pipewell.lagCount]")
    print("new screen to canvas: %.1f ms on average, %.1f ms at most, over %d frames" % tuple(lag))
    print("key to canvas: " + ", ".join("%.1f ms (animation frame %d after the key)" % (m[0], m[1]) for m in lat))


def busy_once(site, a):
    """The main thread's busy share of one core at the intermission, in play and over a level's
    opening, in a fresh browser that draws as a real one does (the new headless mode)."""
    p = Page(site, headless="--headless=new")
    try:
        p.open("?time=1000")
        p.d.execute_cdp_cmd("Performance.enable", {})
        def task():
            m = p.d.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
            return {x["name"]: x["value"] for x in m}["TaskDuration"]
        def busy(seconds):
            t0, w0 = task(), time.monotonic()
            time.sleep(seconds)
            return 100 * (task() - t0) / (time.monotonic() - w0)
        p.wait_tick(100)
        idle = busy(8)
        ActionChains(p.d).key_down(Keys.ENTER).perform()
        ActionChains(p.d).key_up(Keys.ENTER).perform()
        fades = busy(2.0)
        wait_for("the piece in column 6", lambda: piece_column(p.screen()) == 6, 20)
        p.wait_tick(p.ticks() + 40)
        play = busy(5)
        return idle, play, fades
    finally:
        p.close()


def case_busy(p, a):
    """Figures only: min/median of three fresh browsers."""
    p.close()
    runs = [busy_once(a.site, a) for _ in range(3)]
    for i, what in enumerate(("intermission", "play", "level opening")):
        v = sorted(r[i] for r in runs)
        print("busy %-13s min %.1f %%  median %.1f %%  (%s)" % (what, v[0], v[1], ", ".join("%.1f" % x for x in v)))
    p.close = lambda: None


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIGHTHOUSE = os.path.join(ROOT, "tools", "lighthouse", "node_modules", "lighthouse", "cli", "index.js")
AUDITED = ("performance", "accessibility", "best-practices", "seo")


def site_server(site):
    """The server `make web-serve` runs (tools/serve-site.py), on a free port of 127.0.0.1."""
    import runpy
    serve = runpy.run_path(os.path.join(ROOT, "tools", "serve-site.py"))["serve"]
    server = serve(site, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def lighthouse(url, root):
    """One Lighthouse audit of url as a phone on a slow network sees it: {category: score}, and
    its figures."""
    if not os.path.exists(LIGHTHOUSE):
        raise Failure(LIGHTHOUSE + " is missing (tools/setup-deps.sh test installs Lighthouse with npm)")
    flags = "--headless=new --disable-gpu --no-first-run --user-data-dir=" + os.path.join(root, "lighthouse-profile")
    if os.geteuid() == 0:
        flags += " --no-sandbox"
    out = os.path.join(root, "audit.json")
    r = subprocess.run(["node", LIGHTHOUSE, url, "--quiet", "--output=json", "--output-path=" + out,
                        "--only-categories=" + ",".join(AUDITED), "--chrome-flags=" + flags],
                       env=dict(os.environ, CHROME_PATH=CHROMIUM), capture_output=True, timeout=180)
    if r.returncode != 0 or not os.path.exists(out):
        raise Failure("Lighthouse failed (%d): %s" % (r.returncode, r.stderr.decode("utf-8", "replace")[-600:]))
    with open(out) as f:
        report = json.load(f)
    shutil.rmtree(os.path.join(root, "lighthouse-profile"), ignore_errors=True)
    scores = {c: report["categories"][c]["score"] for c in AUDITED}
    figures = {k: report["audits"][k].get("displayValue", "") for k in
               ("first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "cumulative-layout-shift", "speed-index")}
    short = []
    for c in AUDITED:
        for ref in report["categories"][c]["auditRefs"]:
            x = report["audits"][ref["id"]]
            if ref["weight"] > 0 and x.get("score") is not None and x["score"] < 1:
                short.append("%s %s %.2f %s" % (c, ref["id"], x["score"], x.get("displayValue", "")))
    return scores, figures, short


def case_audit(p, a):
    """Lighthouse on a phone, a.runs times over the site as `make web-serve` serves it (compressed,
    from the .gz the build writes beside each file): performance, accessibility, best practices
    and SEO at 0.95 or more in every run."""
    p.close()
    p.close = lambda: None
    root = tempfile.mkdtemp(prefix="pipewell-audit-")
    server = site_server(a.site)
    try:
        url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        # The build's .gz beside each file holds that file, and the server sends it compressed.
        import urllib.request
        for name in ("index.html", "manifest.webmanifest", "pipewell.js", "pipewell.wasm", "pipewell.data", "sw.js"):
            with open(os.path.join(a.site, name), "rb") as f:
                plain = f.read()
            check(os.path.exists(os.path.join(a.site, name + ".gz")), "the build wrote %s.gz beside %s" % (name, name))
            with open(os.path.join(a.site, name + ".gz"), "rb") as f:
                check(gzip.decompress(f.read()) == plain, name + ".gz holds " + name)
            req = urllib.request.Request(url.replace("index.html", name), headers={"Accept-Encoding": "gzip"})
            with urllib.request.urlopen(req, timeout=10) as r:
                body, enc = r.read(), r.headers.get("Content-Encoding")
            check(enc == "gzip" and gzip.decompress(body) == plain and len(body) < len(plain),
                  "%s is sent compressed (%s, %d of %d bytes)" % (name, enc, len(body), len(plain)))
        low = []
        for n in range(a.runs):
            scores, figures, short = lighthouse(url, root)
            print("audit %d: %s | %s" % (n + 1, ", ".join("%s %.2f" % (c, scores[c] or 0) for c in AUDITED),
                                         ", ".join("%s %s" % kv for kv in figures.items())))
            for line in short:
                print("  below 1: " + line)
            low += ["run %d: %s %.2f" % (n + 1, c, scores[c] or 0) for c in AUDITED if (scores[c] or 0) < 0.95]
        check(not low, "every category at 0.95 or more in every run: " + "; ".join(low))
    finally:
        server.shutdown()
        shutil.rmtree(root, ignore_errors=True)


CASES = {n[5:]: f for n, f in globals().items() if n.startswith("case_")}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--replay", required=True)
    ap.add_argument("--shots", default="")
    ap.add_argument("--runs", type=int, default=1, help="audit: how many Lighthouse runs")
    ap.add_argument("case", choices=sorted(CASES))
    a = ap.parse_args()
    a.replay = os.path.abspath(a.replay)
    for f in ("index.html", "pipewell.js", "pipewell.wasm", "pipewell.data"):
        if not os.path.exists(os.path.join(a.site, f)):
            print("FAIL: %s is missing in %s (make web builds it)" % (f, a.site))
            return 1
    p = Page(a.site)
    try:
        CASES[a.case](p, a)
    except Failure as e:
        print("FAIL: %s: %s" % (a.case, e))
        p.shot(os.path.join(tempfile.gettempdir(), "pipewell-web-%s-failed.png" % a.case))
        return 1
    finally:
        p.close()
    print("ok: " + a.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
