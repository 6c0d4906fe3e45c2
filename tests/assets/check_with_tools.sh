#!/bin/sh
# Opens every picture the generator writes with a second and third reader, ImageMagick's
# `identify` and Python's Pillow, as a 256-colour PCX of its size. Exits 77 (skipped) when the
# tool is not installed.
# usage: check_with_tools.sh identify|pillow ASSETGEN
set -u
tool=$1
assetgen=$2
case "$tool" in
  identify) command -v identify >/dev/null 2>&1 || { echo "identify is not installed"; exit 77; } ;;
  pillow)
    py=""
    for p in python3 /usr/bin/python3; do
      if command -v "$p" >/dev/null 2>&1 && "$p" -c "from PIL import Image" >/dev/null 2>&1; then py=$p; break; fi
    done
    [ -n "$py" ] || { echo "no python3 with Pillow"; exit 77; } ;;
  *) echo "unknown tool $tool"; exit 2 ;;
esac
dir=$(mktemp -d "${TMPDIR:-/tmp}/pipewell-pcx-XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
"$assetgen" "$dir" || { echo "assetgen failed"; exit 1; }
status=0
for f in init_2.vor vorn2.vor scrback1.vor scrback2.vor scrback3.vor scrback4.vor screen.vor sco_back.vor score.vor out.pcc; do
  case $f in out.pcc) size="20 18" ;; *) size="320 200" ;; esac
  if [ "$tool" = identify ]; then
    got=$(identify -format "%m %w %h %z %[type]" "$dir/$f" 2>&1)
    want="PCX $size 8 Palette"
    case $(identify -format "%r" "$dir/$f" 2>&1) in
      PseudoClass*) ;;
      *) echo "$f: identify does not see a palette picture"; status=1 ;;
    esac
    if [ "$got" != "$want" ]; then echo "$f: identify says '$got', expected '$want'"; status=1; fi
  else
    "$py" - "$dir/$f" "$dir/screen.dax" $size <<'PY' || status=1
import sys
from PIL import Image
path, dax, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
im = Image.open(path)
im.load()
assert im.format == "PCX", (path, im.format)
assert im.mode == "P", (path, im.mode)
assert im.size == (w, h), (path, im.size)
levels = open(dax, "rb").read()[32:800]
assert im.getpalette()[:768] == [v * 4 + v // 16 for v in levels], (path, "palette differs from screen.dax")
# the pixels as a plain run-length decoder of our own reads them
data = open(path, "rb").read()
body, px = data[128:len(data) - 769], bytearray()
i = 0
while i < len(body):
    b = body[i]; i += 1
    if b >= 0xC0:
        px += bytes([body[i]]) * (b & 0x3F); i += 1
    else:
        px.append(b)
assert bytes(im.tobytes()) == bytes(px), (path, "Pillow decodes other pixels")
PY
  fi
done
[ $status = 0 ] && echo "all pictures open as 256-colour PCX with $tool"
exit $status
