#!/usr/bin/env bash
# Recordings in the window, as a player meets them: bad recordings refused without a display,
# their bytes escaped, and --record with no display leaving its file alone; a game played
# through xdotool with --record over a table of the player's own (instant taps, held keys, F12, a
# name typed as instant taps, Escape) replayed headless in a folder without that table, and
# watched in a fresh home with F12 pressed, both to the same status, text, table and pictures;
# a recording watched at x8 reaching the same pictures and table as the headless run that made
# it, sooner than in real time; a watch folder's links and pipes left alone, and a watch that
# ends elsewhere said; Escape stopping a watch with the player's own table untouched; record = on
# keeping no run in which no game was played; the options screen's Recordings page watching the one
# chosen.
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
  sed 's/^recording 2 \(.*\) readers 2$/recording 9 \1 readers 9/' "$work/w.txt" >"$work/newer.txt"
  # Cut before its format line; a start time past what the clock counts (no overflow in the
  # watch); a line with escape sequences in it.
  head -n 1 "$work/w.txt" >"$work/cut0.txt"
  sed 's/^time .*/time 9223372036854775807/' "$work/w.txt" >"$work/late.txt"
  printf 'at 1 tap \033[31mred\nat 2 quit\n' >"$work/escape.txt"
  for bad in cut changed newer cut0 late escape; do
    (cd "$work" && env -u DISPLAY timeout 10 "$prog" --watch "$work/$bad.txt" >"$work/out.txt" 2>"$work/err.txt")
    st=$?
    [ "$st" = 2 ] || fail "$bad: status $st, not 2"
    grep -q "^$work/$bad.txt:[0-9]*: " "$work/err.txt" || fail "$bad: no message naming the line"
    if grep -q "$(printf '\033')" "$work/err.txt"; then fail "$bad: a control byte of the file reached the terminal"; fi
  done
  (cd "$work" && env -u DISPLAY "$prog" --watch "$work/cut0.txt" 2>&1 | grep -q "before its format line: it was cut short") ||
    fail "cut0: not said to be cut short"
  (cd "$work" && env -u DISPLAY "$prog" --watch "$work/late.txt" 2>&1 | grep -q "later than the machine can count") ||
    fail "late: the start time was not refused as too late"
  (cd "$work" && env -u DISPLAY "$prog" --watch "$work/escape.txt" 2>&1 | grep -qF "'\x1B[31mred'") || fail "escape: not shown escaped"
  [ ! -e "$work/data" ] || fail "a bad recording touched the player's data folder"
  # No display: the file named to keep the recording is not touched.
  printf 'kept as it was\n' >"$work/keep.txt"
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$prog" --record "$work/keep.txt" >/dev/null 2>"$work/err.txt")
  [ "$(cat "$work/keep.txt")" = "kept as it was" ] || fail "--record with no display changed its file"
  if grep -q "recorded in" "$work/err.txt"; then fail "--record with no display said it recorded"; fi
  # No display: a watch that never began says nothing of where it ended against the recording.
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$prog" --watch "$work/w.txt" >/dev/null 2>"$work/err.txt")
  if grep -q "the recording ended at" "$work/err.txt"; then fail "--watch with no display compared a watch that never ran: $(cat "$work/err.txt")"; fi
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
# No table there: the recording brings the one its game started with.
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
# Watched at x8 by another player (a fresh home, no table of theirs): the same status, text, table
# and pictures; F12 while watching goes to that player's own folder, and says where.
game_status=$status
cp "$work/out.txt" "$work/out.game"
mkdir -p "$work/elsewhere/watched"
XDG_DATA_HOME="$work/elsewhere/data" XDG_CONFIG_HOME="$work/elsewhere/config" start --watch "$work/rec.txt" --watch-dir "$work/elsewhere/watched"
key Right Right Right
sleep 1
key F12
wait_end 90
[ "$status" = "$game_status" ] || fail "the watch ended with status $status, the game with $game_status"
cmp -s "$work/out.game" "$work/out.txt" || fail "the watch's text screen differs"
cmp -s "$work/data/pipewell/score.dat" "$work/elsewhere/watched/score.dat" || fail "the watch's table differs"
for f in "$work"/data/pipewell/pipewell-*.png; do
  cmp -s "$f" "$work/elsewhere/watched/$(basename "$f")" || fail "$(basename "$f") differs from its watch"
done
[ -f "$work/elsewhere/data/pipewell/pipewell-0001.png" ] || fail "F12 while watching saved no picture in the player's folder"
grep -q "^pipewell: screenshot $work/elsewhere/data/pipewell/pipewell-0001.png$" "$work/err.txt" || fail "F12 while watching did not say where"
if grep -q "warning" "$work/err.txt"; then fail "the watch warned: $(cat "$work/err.txt")"; fi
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

# ---- a watch folder's link and pipe named as its pictures are left alone; an end elsewhere is said
mkdir -p "$work/bad"
printf 'not a picture\n' >"$work/outside.txt"
ln -s "$work/outside.txt" "$work/bad/one.png"
mkfifo "$work/bad/two.png"
sed 's/^end [0-9]*us/end 1us/' "$work/w.txt" >"$work/moved.txt"
start --watch "$work/moved.txt" --watch-dir "$work/bad"
key Right Right Right
wait_end 60
[ "$(cat "$work/outside.txt")" = "not a picture" ] || fail "a picture was written through a link in the watch folder"
[ -L "$work/bad/one.png" ] && [ -p "$work/bad/two.png" ] || fail "the watch folder's link or pipe was replaced"
grep -q "one.png: a link, not followed" "$work/err.txt" || fail "the link in the watch folder was not said"
grep -q "^pipewell: warning: the recording ended at 1us with status [0-9]*, this watch at [0-9]*us" "$work/err.txt" ||
  fail "a watch that ended elsewhere than its recording said nothing"

# ---- Escape stops watching
start --watch "$work/w.txt"
sleep 1
key Escape
wait_end 20
[ ! -e "$work/data/pipewell/score.dat" ] || fail "stopping a watch wrote the player's table"
if grep -q "the recording ended at" "$work/err.txt"; then fail "a watch the player stopped was compared with its recording: $(cat "$work/err.txt")"; fi
rm -rf "$work"

# ---- the options screen's Recordings page: Enter on a kept recording watches it
fresh
headless_recording
mkdir -p "$work/data/pipewell"
cp "$work/w.txt" "$work/data/pipewell/recording-0001.txt"
start
sleep 1
key F1
sleep 0.3
key Up Left Return Return  # to the tabs, the page before the first (Recordings), into it, watch
watching=""
for _ in $(seq 1 100); do
  watching=$(timeout 5 xdotool search --onlyvisible --name "watching a recording" 2>/dev/null | tail -1)
  [ -n "$watching" ] && break
  sleep 0.1
done
[ -n "$watching" ] || fail "Enter on the Recordings page did not start watching"
timeout 5 xdotool windowactivate --sync "$watching" >/dev/null 2>&1
key Escape
wait_end 20
rm -rf "$work"

# ---- record = on: a run in which no game was played is not kept
fresh
mkdir -p "$work/config/pipewell"
printf '[game]\nrecord = on\n' >"$work/config/pipewell/pipewell.ini"
start
sleep 1
kill -TERM "$pid"  # as a closed window
wait_end 20
if ls "$work"/data/pipewell/recording-*.txt >/dev/null 2>&1; then fail "a run in which no game was played was kept"; fi
rm -rf "$work"
echo "PASS"
