#!/usr/bin/python3
"""Which screen the game's window shows, told from the pixels, for tests that wait for a screen
instead of sleeping for as long as it usually takes to come.

  screen_watch.py refs DIR               the reference pictures, made on the virtual clock by
                                         pipewell-replay (PIPEWELL_REPLAY), into DIR
  screen_watch.py wait DIR WID STATE SECONDS [KEY]
                                         returns 0 once window WID shows STATE, 1 if it has not
                                         within SECONDS; with KEY, taps it (xdotool) every
                                         tenth of a second until then

States: title (the title picture stands), fade (the title fading out, once it has stood),
intermission (faded in, waiting for its key), paused (the intermission dimmed, as the window shows it in the background), play (a
level under way), name (the high-score table asking for a name).

A picture is compared, shrunk to 64 x 40, with the reference of its screen: the mean difference
per colour channel is a few levels for the same screen (the colours that turn, another deal of the
pieces) and tens of levels for any other screen.
"""
import os
import subprocess
import sys
import time

from PIL import Image, ImageChops, ImageGrab, ImageStat

SMALL = (64, 40)
# Virtual-clock ticks of a scripted run at which each screen stands: the title from tick 35 to 50,
# the intermission from 85 until its key at tick 100, the level from 185, and after the pieces
# dropped as they come from tick 180 the game is lost and the table asks for a name from tick 350.
SCRIPT = ["at 40 shot title.png", "at 95 shot intermission.png", "at 100 tap enter", "at 190 shot play.png",
          "at 400 shot name.png", "at 401 quit"] + [f"at {t} tap down" for t in range(180, 400, 4)]
SAME = 6.0  # at most this far from its reference: that screen


def low_table():
    """Ten entries of score 3, so that any lost game earns a place and is asked for its name."""
    head = bytes([1, 0, 1, 9, 2, 0, 3, 0, 6, 0, 0, 1, 0, 0, 0, 0])
    row = b"OLD      " + bytes([0, 0, 0, 0, 0, 3, 0]) + b" " * 16
    return head + row * 10


def make_refs(folder):
    replay = os.environ["PIPEWELL_REPLAY"]
    with open(os.path.join(folder, "score.dat"), "wb") as f:
        f.write(low_table())
    with open(os.path.join(folder, "refs.txt"), "w") as f:
        f.write("\n".join(SCRIPT) + "\n")
    subprocess.run([replay, "--dir", folder, "--time", "1000", os.path.join(folder, "refs.txt")],
                   stdout=subprocess.DEVNULL, check=False, timeout=120)
    for name in ("title", "intermission", "play", "name"):
        if not os.path.exists(os.path.join(folder, name + ".png")):
            sys.exit(f"screen_watch: no reference picture {name}.png")


def small(image):
    return image.convert("RGB").resize(SMALL, Image.BILINEAR)


def distance(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def brightness(a):
    return sum(ImageStat.Stat(a).mean) / 3


def picture_area(wid):
    """The 4:3 picture inside the window, in root coordinates (as the window centres it)."""
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True, timeout=5).stdout
    get = lambda key: int(next(l.split(":")[1] for l in info.splitlines() if l.strip().startswith(key)))
    x, y, w, h = get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")
    pw, ph = (h * 4 // 3, h) if w * 3 >= h * 4 else (w, w * 3 // 4)
    return (x + (w - pw) // 2, y + (h - ph) // 2, x + (w - pw) // 2 + pw, y + (h - ph) // 2 + ph)


def wait(folder, wid, state, seconds, key=None):
    refs = {n: small(Image.open(os.path.join(folder, n + ".png"))) for n in ("title", "intermission", "play", "name")}
    display = os.environ.get("DISPLAY")
    end = time.monotonic() + seconds
    title_seen = False
    settled = None
    last = "nothing"
    while time.monotonic() < end:
        try:
            shot = small(ImageGrab.grab(bbox=picture_area(wid), xdisplay=display))
        except (OSError, subprocess.SubprocessError, StopIteration, ValueError):
            shot = None  # the window is not there yet, or not mapped: look again
        if shot is not None:
            d = {n: distance(shot, r) for n, r in refs.items()}
            title_seen = title_seen or d["title"] < SAME
            last = ", ".join(f"{n} {v:.1f}" for n, v in d.items())
            if state == "fade":
                # Darker than the title it was, and not yet black.
                if title_seen and d["title"] > SAME and brightness(shot) > 2:
                    return 0
            elif state == "paused":
                if brightness(shot) < 0.75 * brightness(refs["intermission"]) and brightness(shot) > 2:
                    return 0
            elif state == "intermission":
                # Its fade-in over, the screen waits for its key: only its colours turn.
                if d[state] < SAME and settled is not None and abs(brightness(shot) - settled) < 0.5:
                    return 0
                settled = brightness(shot) if d[state] < SAME else None
            elif d[state] < SAME:
                return 0
        if key:
            subprocess.run(["xdotool", "key", key], timeout=5, check=False)
        # The intermission is looked at a quarter of a second apart, to see its fade-in over.
        time.sleep(0.25 if state == "intermission" else 0.1 if key else 0.03)
    print(f"screen_watch: no {state} within {seconds} s (last seen: {last})", file=sys.stderr)
    return 1


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "refs":
        make_refs(sys.argv[2])
        sys.exit(0)
    if len(sys.argv) in (6, 7) and sys.argv[1] == "wait":
        sys.exit(wait(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]), sys.argv[6] if len(sys.argv) == 7 else None))
    sys.exit(__doc__)
