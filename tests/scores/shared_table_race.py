#!/usr/bin/env python3
"""Two games sharing one score.dat, played at once by the real replay program: each loses a game
to a leak, earns a place in a table of low scores and types its own name. However the two
interleave, both names must be in the table afterwards.

    shared_table_race.py REPLAY RUN_DIR PAIRS [--hold-rename]

REPLAY may be a command line (the Windows program under wine: "wine-run.sh PREFIX replay.exe").

--hold-rename runs the first game of each pair under strace with its renames held back two
seconds, so the second game is sure to come to the table while the first is in the middle of
its save."""
import os
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time

PREFIX = bytes([0x01, 0x00, 0x01, 0x09, 0x02, 0x00, 0x03, 0x00, 0x06, 0x00, 0x00, 0x01])


def record(name, score, level):
    return name.ljust(9).encode()[:9] + b"\0" + struct.pack("<ih", score, level) + b" " * 15 + b"\0"


def low_table():
    scores = [1000, 500, 150, 100, 90, 80, 70, 60, 50, 40]
    return PREFIX + struct.pack("<i", 1000) + b"".join(record("OLD", s, 3) for s in scores)


def names_in(table):
    return [table[16 + 32 * i:16 + 32 * i + 9].decode("latin-1").rstrip() for i in range(10)]


def script(name):
    # Ten landings with the piece steered so that an open pipe end leaks: a game of a few hundred
    # points, over at about tick 540; the name is typed on the high-score screen.
    lefts = [0, 3, 5, 0, 3, 5, 0, 3, 5, 5, 3, 5]
    s, t = "at 100 tap enter\n", 240
    for k in lefts:
        if k:
            s += f"at {t} press left\nat {t + 2 * k} release left\n"
        s += f"at {t + 2 * k + 1} tap down\n"
        t += 2 * k + 8
    return s + f"at 545 type {name}\nat 566 tap enter\nat 700 quit\n"


def main():
    replay, run_dir, pairs = shlex.split(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    hold = "--hold-rename" in sys.argv[4:]
    work = tempfile.mkdtemp(prefix="pipewell-race-")
    lost = 0
    try:
        data = [f for f in os.listdir(run_dir) if os.path.splitext(f)[1] in (".vor", ".bmp", ".pcc", ".dax")]
        for f in data:
            shutil.copy(os.path.join(run_dir, f), work)
        for n, name in enumerate(("anna", "bert")):
            with open(os.path.join(work, f"{name}.txt"), "w") as out:
                out.write(script(name))
        for pair in range(pairs):
            with open(os.path.join(work, "score.dat"), "wb") as out:
                out.write(low_table())
            runs = []
            for i, name in enumerate(("anna", "bert")):
                cmd = replay + ["--dir", work, "--time", "1000", os.path.join(work, f"{name}.txt")]
                if hold and i == 0:
                    cmd = ["strace", "-f", "-qq", "-o", "/dev/null",
                           "-e", "trace=rename,renameat,renameat2",
                           "-e", "inject=rename,renameat,renameat2:delay_enter=2000000"] + cmd
                runs.append(subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE))
                if hold and i == 0:
                    # The second game starts once the first is writing: its temporary is there.
                    deadline = time.monotonic() + 30
                    while not any(f.endswith(".tmp") for f in os.listdir(work)):
                        if runs[0].poll() is not None or time.monotonic() > deadline:
                            break
                        time.sleep(0.001)
            errs = []
            for r in runs:
                _, err = r.communicate(timeout=60)
                errs.append(err.decode(errors="replace"))
            with open(os.path.join(work, "score.dat"), "rb") as f:
                table = f.read()
            names = names_in(table)
            if len(table) != 336 or "ANNA" not in names or "BERT" not in names:
                lost += 1
                print(f"pair {pair}: {names} {errs}", file=sys.stderr)
            left = [f for f in os.listdir(work) if f.endswith(".tmp")]
            if left:
                print(f"pair {pair}: temporaries left: {left}", file=sys.stderr)
                lost += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{pairs} pairs{' (renames held)' if hold else ''}: {pairs - lost} with both names, {lost} lost")
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
