#!/bin/bash
# record-table.sh BUILD [GAMES] [LOADED]: plays GAMES games (default 20) in the real window under
# a private X server with a window manager, through xdotool with irregular timing (instant taps,
# held keys, F12 in play, name entry, Escape in several places), each with --record; then replays
# every recording with pipewell-replay and compares the status, the text screen, score.dat and
# every F12 picture byte for byte. LOADED games run with every core kept busy. With
# RECORD_ALL_NAMES=1 every game is lost and its name typed as instant taps (q u i c k Return). One table row a
# game; the last line says how many matched. Figures only: it never fails a build.
set -u
build=$(cd "${1:-build}" && pwd)
games=${2:-20}
loaded=${3:-}
run_dir=$build/run
prog=$run_dir/pipewell
replay=$run_dir/pipewell-replay
. "$(dirname "$0")/../tests/app/window_common.sh"
need_tools xvfb-run openbox xdotool python3
in_x_server $((games * 90 + 60)) 1024x768 "$0" "$@"
with_window_manager $((games * 90 + 50))

# A table of low scores, so that a lost game earns a place and its name is typed.
low_table() {
  python3 - "$1" <<'PY'
import struct, sys
rec = lambda s: b" " * 9 + b"\0" + struct.pack("<iH", s, 3) + b" " * 15 + b"\0"
head = bytes([1, 0, 1, 9, 2, 0, 3, 0, 6, 0, 0, 1]) + struct.pack("<i", 1000)
body = b"".join(rec(s) for s in (1000, 500, 150, 100, 90, 80, 70, 60, 50, 40))
open(sys.argv[1], "wb").write(head + body)
PY
}

r() { python3 -c "import random,sys; print(round(random.uniform($1,$2),2))"; }
busy=()
stop_load() { local p; for p in "${busy[@]}"; do kill "$p" 2>/dev/null; done; busy=(); }
trap 'stop_load' EXIT

printf "| game | load | keys | F12 | window status | replay status | text | score.dat | pictures | name |\n|---|---|---|---|---|---|---|---|---|---|\n"
same_games=0
for g in $(seq 1 "$games"); do
  fresh
  mkdir -p "$work/data/pipewell"
  low_table "$work/data/pipewell/score.dat"
  cp "$work/data/pipewell/score.dat" "$work/score.start"
  load=quiet
  if [ -n "$loaded" ] && [ $((g % 2)) = 0 ]; then
    load=loaded
    for _ in $(seq 1 "$(nproc)"); do (while :; do :; done) & busy+=($!); done
  fi
  start --record "$work/rec.txt"
  sleep "$(r 2.5 4.5)"
  case $((g % 4)) in
    0) timeout 5 xdotool keydown Return; sleep "$(r 0.05 0.3)"; timeout 5 xdotool keyup Return ;;
    *) key Return ;;
  esac
  sleep "$(r 5.5 7)"
  end_play=$(( $(date +%s) + 5 + g % 5 ))
  while [ "$(date +%s)" -lt "$end_play" ]; do
    case $((RANDOM % 9)) in
      0|1|2) key Down ;;
      3) key Left ;;
      4) key Right ;;
      5) key Up ;;
      6) k=$([ $((RANDOM % 2)) = 0 ] && echo Left || echo Right)
         timeout 5 xdotool keydown "$k"; sleep "$(r 0.1 0.7)"; timeout 5 xdotool keyup "$k" ;;
      7) key F12 ;;
      8) key Up Up Down ;;
    esac
    sleep "$(r 0 0.5)"
  done
  # Pieces dropped straight down into the start column until it tops out: the game is lost.
  for _ in $(seq 1 30); do key Down; sleep "$(r 0.15 0.4)"; done
  if [ $((g % 5)) = 3 ] && [ -z "${RECORD_ALL_NAMES:-}" ]; then
    # Escape in play, held: the high-score screen's first fade ends the program.
    timeout 5 xdotool keydown Escape; sleep "$(r 0.3 0.8)"; timeout 5 xdotool keyup Escape
  else
    sleep 8
    key q u i c k Return          # the name, as instant taps
    sleep "$(r 3 4.5)"
    key F12
    # Escape held at the intermission of the next game: the level's first fade ends the program.
    timeout 5 xdotool keydown Escape; sleep "$(r 0.2 0.9)"; timeout 5 xdotool keyup Escape
    sleep 4
    kill -0 "$pid" 2>/dev/null && { timeout 5 xdotool keydown Escape; sleep 1; timeout 5 xdotool keyup Escape; }
  fi
  # A game that went another way than planned (not lost in time, say) is ended as a closed
  # window ends it, which the recording keeps too.
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && kill -TERM "$pid"
  wait_end 40
  stop_load
  wstatus=$status
  # The replay, in a folder of its own holding the same starting table.
  rdir=$work/replay
  mkdir -p "$rdir"
  cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$rdir"/
  cp "$work/score.start" "$rdir/score.dat"
  (cd "$rdir" && "$replay" "$work/rec.txt" >"$rdir/out.txt" 2>"$rdir/err.txt")
  rstatus=$?
  text=no; cmp -s "$work/out.txt" "$rdir/out.txt" && text=same
  table=no; cmp -s "$work/data/pipewell/score.dat" "$rdir/score.dat" && table=same
  shots=0; shots_same=0
  for f in "$work"/data/pipewell/pipewell-*.png; do
    [ -f "$f" ] || continue
    shots=$((shots + 1))
    cmp -s "$f" "$rdir/$(basename "$f")" && shots_same=$((shots_same + 1))
  done
  name=$(python3 -c "
import sys
b=open('$work/data/pipewell/score.dat','rb').read()
print(next((b[16+32*i:26+32*i].rstrip(b' \0').decode() for i in range(10) if b[16+32*i:21+32*i]==b'QUICK'), '-'))")
  keys=$(grep -c " press \| bytes " "$work/rec.txt")
  [ -s "$rdir/err.txt" ] && sed 's/^/    replay: /' "$rdir/err.txt" >&2
  ok=no
  [ "$wstatus" = "$rstatus" ] && [ "$text" = same ] && [ "$table" = same ] && [ "$shots" = "$shots_same" ] && ok=yes
  [ "$ok" = yes ] && same_games=$((same_games + 1))
  printf "| %d | %s | %d | %d | %d | %d | %s | %s | %d/%d | %s |\n" "$g" "$load" "$keys" "$shots" "$wstatus" "$rstatus" "$text" "$table" "$shots_same" "$shots" "$name"
  mkdir -p "${PW_TABLE_KEEP:-/tmp/pipewell-record-table}"
  cp "$work/rec.txt" "${PW_TABLE_KEEP:-/tmp/pipewell-record-table}/game-$g.txt"
  rm -rf "$work"
done
echo "$same_games of $games games replayed to the same bytes"
