#!/usr/bin/env python3
"""The Windows replay under wine against the native one: the same scripts in two folders laid out
alike, and afterwards the exit status, standard output and error, and every file in the folder
(captures, score.dat, score.bad*, recordings) compared byte for byte.

    parity.py NATIVE_REPLAY WINE_RUN PREFIX WINDOWS_REPLAY DATA_DIR [--runs N] [--jobs J] [--seed S]
              [--windows-data DIR]

The cases: the scripts the game's own pages show, the race's game, the command line's refusals,
N generated games (random keys, names typed, pictures taken, tables damaged or full), and
recordings made by one program played by the other."""
import argparse
import concurrent.futures as cf
import os
import random
import shutil
import subprocess
import sys
import tempfile

DATA = (".vor", ".bmp", ".pcc", ".dax")
# The shared-table race's low table and its game (a leak, then a name on the table).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scores"))
from shared_table_race import low_table, script as race_game  # noqa: E402


# name -> (script text, extra files, arguments before the script)
SHIPPED = {
    "readme-demo": ("at 200 tap space\nat 400 shot level.png\nat 500 quit\n", {}, ["--time", "12345"]),
    "manual-example": ("at 100 tap enter\nat 235 shot level.png\nat 240 quit\n", {}, []),
    "race-game": (race_game("anna"), {"score.dat": low_table()}, ["--time", "1000"]),
    "recording-changed": ("# pipewell recording\nrecording 1 pipewell 1.0\ntime 1766246400\n"
                          "at 5218250us press enter\nat 5273250us release enter\nat 41000000us quit\n"
                          "end 41000250us status 1 check 3f9a02c1\n", {}, []),
    "bad-key": ("at 10 tap nokey\n", {}, []),
    "bad-shot": ("at 10 shot ../x.png\n", {}, []),
    "no-quit-limit": ("at 100 tap enter\n", {}, ["--max-ticks", "300"]),
    "damaged-table": ("at 100 tap enter\nat 500 quit\n", {"score.dat": b"not a table"}, []),
}

KEYS = ["left", "right", "down", "up", "space", "enter", "esc", "tab", "backspace", "f12", "a", "q", "7"]
LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789 "


def generated(seed):
    rnd = random.Random(seed)
    lines, t = [f"at {rnd.randint(30, 150)} tap enter"], 160
    shots = 0
    for _ in range(rnd.randint(20, 120)):
        t += rnd.randint(1, 25)
        what = rnd.random()
        if what < 0.55:
            k = rnd.choice(KEYS[:5])
            if rnd.random() < 0.5:
                lines.append(f"at {t} tap {k}")
            else:
                held = rnd.randint(1, 12)
                lines += [f"at {t} press {k}", f"at {t + held} release {k}"]
                t += held
        elif what < 0.70:
            lines.append(f"at {t} tap {rnd.choice(KEYS)}")
        elif what < 0.80:
            name = "".join(rnd.choice(LETTERS) for _ in range(rnd.randint(1, 12))).strip() or "x"
            lines.append(f"at {t} type {name}")
        elif what < 0.90:
            shots += 1
            lines.append(f"at {t} shot s{shots:02d}.png")
        else:
            lines.append(f"at {t} tap enter")
    lines.append(f"at {t + rnd.randint(10, 400)} quit")
    files = {}
    table = rnd.random()
    if table < 0.4:
        files["score.dat"] = low_table()
    elif table < 0.5:
        files["score.dat"] = bytes(rnd.randrange(256) for _ in range(rnd.choice([0, 7, 336, 400])))
    args = ["--time", str(rnd.randint(0, 2**31 - 1))]
    if rnd.random() < 0.5:
        args += ["--record", "rec.txt"]
    return "\n".join(lines) + "\n", files, args


class Runner:
    def __init__(self, opts):
        self.native = [os.path.abspath(opts.native)]
        self.wine = [os.path.abspath(opts.wine_run), os.path.abspath(opts.prefix), os.path.abspath(opts.windows)]
        self.data = [os.path.join(opts.data, f) for f in os.listdir(opts.data) if os.path.splitext(f)[1] in DATA]
        self.work = tempfile.mkdtemp(prefix="pipewell-parity-")

    def lay(self, where, script, files):
        os.makedirs(where)
        for f in self.data:
            shutil.copy(f, where)
        with open(os.path.join(where, "game.txt"), "w", newline="\n") as out:
            out.write(script)
        for name, body in files.items():
            with open(os.path.join(where, name), "wb") as out:
                out.write(body)

    def play(self, prog, where, args):
        r = subprocess.run(prog + ["--dir", "."] + args + ["game.txt"], cwd=where, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=300)
        files = {}
        for f in sorted(os.listdir(where)):
            with open(os.path.join(where, f), "rb") as inp:
                files[f] = inp.read()
        return {"status": r.returncode, "stdout": r.stdout, "stderr": r.stderr, "files": files}

    def pair(self, name, script, files, args):
        """Both programs on one case; the differences, and the two outcomes."""
        out = {}
        for side, prog in (("native", self.native), ("wine", self.wine)):
            where = os.path.join(self.work, name, side)
            self.lay(where, script, files)
            out[side] = self.play(prog, where, args)
        return differences(out["native"], out["wine"]), out


def differences(a, b):
    diffs = []
    for k in ("status", "stdout", "stderr"):
        if a[k] != b[k]:
            diffs.append(f"{k}: {a[k]!r:.200} != {b[k]!r:.200}")
    for f in sorted(set(a["files"]) | set(b["files"])):
        if a["files"].get(f) != b["files"].get(f):
            diffs.append(f"file {f}: " + ("missing on one side" if f not in a["files"] or f not in b["files"] else "bytes differ"))
    return diffs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("native")
    ap.add_argument("wine_run")
    ap.add_argument("prefix")
    ap.add_argument("windows")
    ap.add_argument("data")
    ap.add_argument("--runs", type=int, default=50)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--seed", type=int, default=20270103)
    ap.add_argument("--windows-data", help="the data files the Windows build drew (and its zip ships): the same bytes")
    opts = ap.parse_args()
    run = Runner(opts)
    if opts.windows_data:
        for f in run.data:
            theirs = os.path.join(opts.windows_data, os.path.basename(f))
            if not os.path.exists(theirs) or open(f, "rb").read() != open(theirs, "rb").read():
                print(f"parity: {os.path.basename(f)} drawn by the Windows build differs from the native one")
                return 1
        print(f"parity: the {len(run.data)} data files the Windows build drew are the native ones")
    cases = dict(SHIPPED)
    for i in range(opts.runs):
        cases[f"gen-{i:03d}"] = generated(opts.seed + i)
    bad, compared, results = [], 0, {}
    seen = {"pictures": 0, "tables": 0, "bad tables kept": 0, "recordings": 0}
    statuses = {}

    def tally(out):
        n = out["native"]
        statuses[n["status"]] = statuses.get(n["status"], 0) + 1
        for f in n["files"]:
            seen["pictures"] += f.endswith(".png")
            seen["tables"] += f == "score.dat"
            seen["bad tables kept"] += f.startswith("score.bad")
            seen["recordings"] += f == "rec.txt"
    try:
        with cf.ThreadPoolExecutor(opts.jobs) as pool:
            futures = {pool.submit(run.pair, name, *case): name for name, case in cases.items()}
            for fut in cf.as_completed(futures):
                name = futures[fut]
                diffs, out = fut.result()
                results[name] = out
                tally(out)
                compared += 3 + len(set(out["native"]["files"]) | set(out["wine"]["files"]))
                bad += [f"{name}: {d}" for d in diffs]
            # Recordings made by one side, played by the other and by itself.
            crossed = []
            for name, out in sorted(results.items()):
                for maker in ("native", "wine"):
                    rec = out[maker]["files"].get("rec.txt")
                    if rec is not None:
                        crossed.append((f"{name}-rec-by-{maker}", rec.decode("latin-1"), cases[name][1]))
            futures = {pool.submit(run.pair, n, s, f, []): n for n, s, f in crossed}
            for fut in cf.as_completed(futures):
                diffs, out = fut.result()
                tally(out)
                compared += 3 + len(set(out["native"]["files"]) | set(out["wine"]["files"]))
                bad += [f"{futures[fut]}: {d}" for d in diffs]
        runs = len(cases) + len(crossed)
        print(f"parity: {runs} cases ({len(SHIPPED)} shown in the pages, {opts.runs} generated, "
              f"{len(crossed)} recordings played across), {2 * runs} runs, {compared} things compared, "
              f"{len(bad)} differences")
        print("  what the runs left: " + ", ".join(f"{v} {k}" for k, v in seen.items()) +
              "; statuses " + ", ".join(f"{k}: {v}" for k, v in sorted(statuses.items())))
        for b in bad:
            print("  " + b)
        return 1 if bad else 0
    finally:
        shutil.rmtree(run.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
