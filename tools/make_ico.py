#!/usr/bin/env python3
"""Packs PNG pictures into one Windows icon file (each image kept as PNG, as Windows reads them).
usage: make_ico.py OUT.ico IN.png..."""
import struct
import sys


def size_of(png: bytes) -> tuple[int, int]:
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        raise SystemExit("make_ico: not a PNG picture")
    return struct.unpack(">II", png[16:24])


def main() -> None:
    out, pictures = sys.argv[1], [open(p, "rb").read() for p in sys.argv[2:]]
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    entries, bodies = b"", b""
    for png in pictures:
        w, h = size_of(png)
        if w > 256 or h > 256:
            raise SystemExit("make_ico: a picture larger than 256 pixels")
        # 256 is written as 0; 32 bits per pixel, one plane.
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(png), offset + len(bodies))
        bodies += png
    with open(out, "wb") as f:
        f.write(header + entries + bodies)


if __name__ == "__main__":
    main()
