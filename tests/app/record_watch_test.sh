#!/usr/bin/env bash
# Recordings in the window, as a player meets them: bad recordings refused without a display;
# a game played through xdotool with --record (instant taps, held keys, F12, a name typed as
# instant taps, Escape) replayed headless to the same status, text, table and pictures; a
# recording watched at x8 reaching the same pictures and table as the headless run that made it,
# sooner than in real time; Escape stopping a watch with the player's own table untouched.
#
#   record_watch_test.sh PIPEWELL PIPEWELL_REPLAY RUN_DIR      exit 0 passed, 1 failed, 77 skipped
prog=$1
replay=$2
run_dir=$3
. "$(dirname "$0")/window_common.sh"

low_table() {
  python3 - "$1" <<'PY'
import struct, sys
rec = lambda s: b" " * 9 + b"\0" + struct.pack("<iH", s, 3) + b" " * 15 + b"\0"
head = bytes([1, 0, 1, 9, 2, 0, 3, 0, 6, 0, 0, 1]) + struct.pack("<i", 1000)
open(sys.argv[1], "wb").write(head + b"".join(rec(s) for s in (1000, 500, 150, 100, 90, 80, 70, 60, 50, 40)))
PY
}

# A headless recording in $work/made: a game, two captures, the window closed at the end.
headless_recording() {
  mkdir -p "$work/made"
  cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$work/made"/
  printf 'at 60 tap enter\nat 200 press left\nat 206 release left\nat 210 tap up\nat 230 shot one.png\n%s\nat 460 shot two.png\nat 470 quit\n' \
    "$(for t in $(seq 240 12 450); do echo "at $t tap down"; done)" >"$work/made/script.txt"
  (cd "$work/made" && "$replay" --time 777 --record "$work/w.txt" script.txt >out.txt 2>err.txt) || true
  [ -s "$work/w.txt" ] || fail "no headless recording"
}

if [ -z "${PW_APP_INNER:-}" ]; then
  need_tools python3
  fresh
  headless_recording
  # Cut short, changed, from a newer pipewell: refused before any window, naming the line.
  head -n 5 "$work/w.txt" >"$work/cut.txt"
  sed 's/ press left/ press right/' "$work/w.txt" >"$work/changed.txt"
  sed 's/^recording 1 /recording 9 /' "$work/w.txt" >"$work/newer.txt"
  for bad in cut changed newer; do
    (cd "$work" && env -u DISPLAY timeout 10 "$prog" --watch "$work/$bad.txt" >"$work/out.txt" 2>"$work/err.txt")
    st=$?
    [ "$st" = 2 ] || fail "$bad: status $st, not 2"
    grep -q "^$work/$bad.txt:[0-9]*: " "$work/err.txt" || fail "$bad: no message naming the line"
  done
  [ ! -e "$work/data" ] || fail "a bad recording touched the player's data folder"
  rm -rf "$work"
fi

need_tools xvfb-run openbox xdotool python3
in_x_server 240 1024x768 "$0" "$@"
with_window_manager 230

# ---- a game recorded in the window replays to the same bytes
fresh
mkdir -p "$work/data/pipewell"
low_table "$work/data/pipewell/score.dat"
cp "$work/data/pipewell/score.dat" "$work/score.start"
start --record "$work/rec.txt"
sleep 3.5
key Return
sleep 6
key Left; sleep 0.2; key Up Up; timeout 5 xdotool keydown Right; sleep 0.4; timeout 5 xdotool keyup Right
key F12
for _ in $(seq 1 30); do key Down; sleep 0.25; done
sleep 8
key q u i c k Return
sleep 4
key F12
timeout 5 xdotool keydown Escape; sleep 0.7; timeout 5 xdotool keyup Escape
wait_end 30
grep -q '^end .* status ' "$work/rec.txt" || fail "the recording has no end line"
mkdir -p "$work/again"
cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$work/again"/
cp "$work/score.start" "$work/again/score.dat"
(cd "$work/again" && "$replay" "$work/rec.txt" >out.txt 2>err.txt)
[ "$?" = "$status" ] || fail "the replay ended with another status than the window's $status"
[ -s "$work/again/err.txt" ] && fail "the replay warned: $(cat "$work/again/err.txt")"
cmp -s "$work/out.txt" "$work/again/out.txt" || fail "the replay's text screen differs"
cmp -s "$work/data/pipewell/score.dat" "$work/again/score.dat" || fail "the replay's table differs"
n=0
for f in "$work"/data/pipewell/pipewell-*.png; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  cmp -s "$f" "$work/again/$(basename "$f")" || fail "$(basename "$f") differs from its replay"
done
[ "$n" -ge 2 ] || fail "only $n F12 pictures were saved"
python3 -c "
b=open('$work/data/pipewell/score.dat','rb').read()
assert any(b[16+32*i:25+32*i]==b'QUICK    ' for i in range(10)), 'QUICK not in the table'" || fail "the name typed as instant taps was not stored whole"
rm -rf "$work"

# ---- a recording watched at x8: the same pictures and table as the run that made it
fresh
headless_recording
mkdir -p "$work/watched"
t0=$(date +%s%N)
start --watch "$work/w.txt" --watch-dir "$work/watched"
key Right Right Right
wait_end 60
took=$(( ($(date +%s%N) - t0) / 1000000 ))
for f in one.png two.png; do
  cmp -s "$work/made/$f" "$work/watched/$f" || fail "watched at x8, $f differs from the headless capture"
done
[ ! -e "$work/made/score.dat" ] || cmp -s "$work/made/score.dat" "$work/watched/score.dat" || fail "the watched table differs"
# 470 ticks are 25.8 s of play; at x8 a little over 3 s, and the window's own start.
[ "$took" -lt 15000 ] || fail "watching at x8 took $took ms"
[ ! -e "$work/data/pipewell" ] || fail "watching touched the player's data folder"

# ---- Escape stops watching
start --watch "$work/w.txt"
sleep 1
key Escape
wait_end 20
[ ! -e "$work/data/pipewell/score.dat" ] || fail "stopping a watch wrote the player's table"
rm -rf "$work"
echo "PASS"
