#!/usr/bin/env python3
"""The PCX decoder beside Pillow's own C decoder, on the same files in one run.

Every picture the game ships (the .vor and .pcc files of the run folder) and a noisy 320 x 200
picture made here (values 0-191, so every pixel is a byte of its own and the body is 64,000
bytes) are drawn by our decoder (bench/pcx_bench: open, read, decode) and decoded by Pillow's C
decoder alone (no file opening, no Python per pixel), body against body; and the whole way from
a file name to pixels on both sides (ours: open, read, decode; Pillow: Image.open and load).
Prints microseconds (medians of nine batches) and how many times faster ours is (best and
median). Figures only: the exit status is always 0.

usage: pcx_vs_pillow.py PCX_BENCH RUN_DIR
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import time

try:
    from PIL import Image
except ImportError:
    print("pcx_vs_pillow: Pillow is not installed (python3-pil); nothing compared")
    sys.exit(0)


def noisy_pcx(path):
    rnd = random.Random(1996)
    w, h = 320, 200
    body = bytes(rnd.randrange(0, 192) for _ in range(w * h))
    head = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, w - 1, h - 1, 320, 200)
    head += bytes(48) + bytes([0, 1]) + struct.pack("<HH", w, 1) + bytes(58)
    assert len(head) == 128
    palette = bytes([12]) + bytes((i * 3 + c) % 64 for i in range(256) for c in range(3))
    with open(path, "wb") as f:
        f.write(head + body + palette)


def fnv1a(data):
    h = 1469598103934665603
    for b in data:
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def pillow_decoder(path):
    """A call that runs Pillow's C decoder over the body once, and the picture it gives."""
    im = Image.open(path)
    tile = im.tile[0]
    name, extents, offset, args = tile[0], tile[1], tile[2], tile[3]
    with open(path, "rb") as f:
        data = f.read()[offset:]

    def decode():
        out = Image.core.new(im.mode, im.size)
        d = Image._getdecoder(im.mode, name, args)
        d.setimage(out, extents)
        d.decode(data)
        d.cleanup()
        return out

    im.load()
    return decode, im.tobytes()


def best_and_median(f):
    # The thread's own CPU time, as the other side measures it: not the time it stands preempted.
    once = time.thread_time()
    f()
    once = max(time.thread_time() - once, 1e-7)
    n = max(1, int(0.02 / once))
    t = []
    for _ in range(9):
        t0 = time.thread_time()
        for _ in range(n):
            f()
        t.append((time.thread_time() - t0) / n)
    t.sort()
    return t[0] * 1e6, t[len(t) // 2] * 1e6


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 0
    bench, run_dir = sys.argv[1], sys.argv[2]
    if not os.access(bench, os.X_OK) or not os.path.isdir(run_dir):
        print("pcx_vs_pillow: no %s or no %s; nothing compared" % (bench, run_dir))
        return 0
    files = sorted(os.path.join(run_dir, f) for f in os.listdir(run_dir) if f.endswith((".vor", ".pcc")))
    with tempfile.TemporaryDirectory() as tmp:
        noisy = os.path.join(tmp, "noisy.pcx")
        noisy_pcx(noisy)
        files.append(noisy)
        ours = {}
        out = subprocess.run([bench] + files, capture_output=True, text=True).stdout
        for line in out.splitlines():
            path, wb, wm, bb, bm, h = line.rsplit(" ", 5)
            ours[path] = (float(wb), float(wm), float(bb), float(bm), int(h, 16))
        print("%-13s %6s %9s | %-31s | %-31s | %s" % ("", "", "", "body alone (Pillow's C decoder)", "whole, from the file name", ""))
        print("%-13s %6s %9s | %8s %8s %6s %6s | %8s %8s %6s %6s | %s" % (
            "picture", "body", "pixels", "ours us", "Pillow", "x best", "x med", "ours us", "Pillow", "x best", "x med", "same"))
        worst = None
        for path in files:
            name = os.path.basename(path)
            if path not in ours:
                print("%-13s our decoder gave no figure" % name)
                continue
            body = os.path.getsize(path) - 128 - 769
            decode, pixels = pillow_decoder(path)
            p_body = best_and_median(decode)
            p_whole = best_and_median(lambda: Image.open(path).load())
            wb, wm, bb, bm, o_hash = ours[path]
            im = Image.open(path)
            same = "yes" if fnv1a(pixels) == o_hash else "no"
            if (im.size[0] % 2) == 1:
                same = "n/a (odd width)"
            xb, xm = p_body[0] / bb, p_body[1] / bm
            yb, ym = p_whole[0] / wb, p_whole[1] / wm
            worst = xm if worst is None else min(worst, xm)
            print("%-13s %6d %4dx%-4d | %8.2f %8.2f %5.2fx %5.2fx | %8.2f %8.2f %5.2fx %5.2fx | %s" % (
                name, body, im.size[0], im.size[1], bm, p_body[1], xb, xm, wm, p_whole[1], yb, ym, same))
        if worst is not None:
            print("slowest body against Pillow's C decoder: %.2fx (median)" % worst)
    return 0


if __name__ == "__main__":
    sys.exit(main())
