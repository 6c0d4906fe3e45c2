#!/usr/bin/env bash
# pipewell-replay.exe under wine with --dir in a folder whose name is not ASCII (and the script
# and the recording there too): it plays, keeps its table and its pictures there, and the native
# replay of the same script in a folder of the same name leaves the very same bytes.
#
#   unicode_test.sh WINE_RUN PREFIX REPLAY_EXE NATIVE_REPLAY RUN_DIR      exit 0 passed, 1 failed
wine_run=$1
prefix=$2
exe=$3
native=$4
run_dir=$5
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d /tmp/pipewell-unicode-XXXXXX)
trap '[ -n "${PW_KEEP:-}" ] || rm -rf "$work"' EXIT
name=$(printf 'J\xc3\xbcrgen/\xe6\x95\xb0\xe6\x8d\xae')
# The shared-table race's game (a leak, a name on a low table), with two pictures on the way.
python3 - "$work" <<'PY'
import struct, sys
prefix = bytes([0x01, 0x00, 0x01, 0x09, 0x02, 0x00, 0x03, 0x00, 0x06, 0x00, 0x00, 0x01])
rec = lambda n, s: n.ljust(9).encode() + b"\0" + struct.pack("<ih", s, 3) + b" " * 15 + b"\0"
scores = [1000, 500, 150, 100, 90, 80, 70, 60, 50, 40]
open(sys.argv[1] + "/low.dat", "wb").write(prefix + struct.pack("<i", 1000) + b"".join(rec("OLD", s) for s in scores))
s, t = "at 100 tap enter\nat 200 shot level.png\n", 240
for k in [0, 3, 5, 0, 3, 5, 0, 3, 5, 5, 3, 5]:
    if k:
        s += f"at {t} press left\nat {t + 2 * k} release left\n"
    s += f"at {t + 2 * k + 1} tap down\n"
    t += 2 * k + 8
open(sys.argv[1] + "/game.txt", "w").write(s + "at 545 type jurgen\nat 566 tap enter\nat 620 shot table.png\nat 700 quit\n")
PY
for side in wine native; do
  dir="$work/$side/$name"
  mkdir -p "$dir"
  cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$dir"/
  cp "$work/low.dat" "$dir/score.dat"
  cp "$work/game.txt" "$dir/game.txt"
done
(cd "$work/wine" && timeout 120 "$wine_run" "$prefix" "$exe" --dir "$name" --time 1000 --record "$name/rec.txt" "$name/game.txt" >out.txt 2>err.txt)
ws=$?
(cd "$work/native" && timeout 120 "$native" --dir "$name" --time 1000 --record "$name/rec.txt" "$name/game.txt" >out.txt 2>err.txt)
ns=$?
[ "$ws" = "$ns" ] || fail "status $ws under wine, $ns natively: $(cat "$work/wine/err.txt")"
cmp -s "$work/wine/out.txt" "$work/native/out.txt" || fail "the text screens differ"
cmp -s "$work/wine/err.txt" "$work/native/err.txt" || fail "standard error differs: $(cat "$work/wine/err.txt")"
for f in score.dat level.png table.png rec.txt; do
  [ -s "$work/wine/$name/$f" ] || fail "$f was not written in $name under wine"
  cmp -s "$work/wine/$name/$f" "$work/native/$name/$f" || fail "$f differs"
done
cmp -s "$work/low.dat" "$work/wine/$name/score.dat" && fail "the table was not saved"
echo "unicode: --dir $name played under wine, score.dat, 2 pictures and the recording as natively (status $ws)"
