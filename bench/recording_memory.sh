#!/bin/bash
# recording_memory.sh BUILD: the peak memory (/usr/bin/time -v) of pipewell-replay playing
# recordings of 1, 4 and 16 MB with valid checks: key lines as a game writes them, and typed texts
# as long as a line may be. Figures only; it never fails a build.
set -u
build=$(cd "${1:-build}" && pwd)
replay=$build/run/pipewell-replay
[ -x /usr/bin/time ] || { echo "no /usr/bin/time"; exit 0; }
work=$(mktemp -d /tmp/pipewell-recmem-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build"/run/*.vor "$build"/run/*.bmp "$build"/run/*.pcc "$build"/run/*.dax "$work"/ 2>/dev/null
make_recording() {  # make_recording BYTES KIND FILE
  python3 - "$@" <<'PY'
import sys
n, kind, path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
lines = ["# pipewell recording: made for a measurement", "recording 2 pipewell bench readers 2", "time 0", "table none"]
size = sum(len(l) + 1 for l in lines)
t = 1000
while size < n - 100:
    if kind == "type":
        l = "at %dus type %s" % (t, "a" * min(60000, max(1, n - size - 40)))
        t += 10**9
    else:
        l = "at %dus press left" % t if (t // 1000) % 2 else "at %dus release left" % t
        t += 1000
    lines.append(l)
    size += len(l) + 1
h = 2166136261
for l in lines:
    for c in (l + "\n").encode():
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
lines.append("end %dus status 1 check %08x" % (t, h))
open(path, "w").write("\n".join(lines) + "\n")
PY
}
printf "| recording | lines of | peak memory | time |\n|---|---|---|---|\n"
for mb in 1 4 16; do
  for kind in keys type; do
    bytes=$((mb * 1048576 - 64))
    make_recording "$bytes" "$kind" "$work/rec.txt"
    (cd "$work" && /usr/bin/time -v "$replay" --max-ticks 2000 rec.txt >/dev/null 2>"$work/time.txt" </dev/null)
    peak=$(awk -F': ' '/Maximum resident/ {print $2}' "$work/time.txt")
    took=$(awk -F': ' '/Elapsed/ {print $2}' "$work/time.txt")
    printf "| %s MB | %s | %s MB | %s |\n" "$mb" "$kind" "$((peak / 1024))" "$took"
  done
done
