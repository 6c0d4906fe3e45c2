#!/bin/bash
# record-pairs.sh BUILD [PAIRS] [SERVERS]: PAIRS pairs (default 100) of games started at the same
# moment with record = on, both in one data folder, each played (Enter at the title, a few keys
# in a level, the window closed), spread over SERVERS private X servers (default 4) with a window manager each. Then every
# pair's folder must hold two recordings of distinct names and contents, each of which replays
# with pipewell-replay, in a folder without the table, to its window's status with no warning.
# The last line says how many pairs were whole; exit 1 when any was not.
set -u
build=$(cd "${1:-build}" && pwd)
pairs=${2:-100}
servers=${3:-4}
run_dir=$build/run
prog=$run_dir/pipewell
replay=$run_dir/pipewell-replay
. "$(dirname "$0")/../tests/app/window_common.sh"
need_tools Xvfb openbox xdotool xprop

window_of() {  # window_of PID: its visible window, waited for
  local w _
  for _ in $(seq 1 150); do
    w=$(timeout 5 xdotool search --onlyvisible --pid "$1" 2>/dev/null | tail -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

to() { timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1; timeout 5 xdotool key --clearmodifiers "${@:2}" >/dev/null 2>&1; }

one_pair() {  # one_pair N: prints "ok N" or "bad N: why"
  local n=$1 dir pa pb wa wb sa sb f recs
  dir=$(mktemp -d /tmp/pipewell-pair-XXXXXX)
  mkdir -p "$dir/config/pipewell" "$dir/again"
  printf '[window]\npause_on_focus_loss = off\n[game]\nrecord = on\n' >"$dir/config/pipewell/pipewell.ini"
  cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$dir/again"/
  export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" PIPEWELL_DATA_DIR="$run_dir"
  (cd "$dir" && exec "$prog" >"$dir/a.out" 2>"$dir/a.err") & pa=$!
  (cd "$dir" && exec "$prog" >"$dir/b.out" 2>"$dir/b.err") & pb=$!
  wa=$(window_of "$pa") && wb=$(window_of "$pb") || { echo "bad $n: no window"; kill $pa $pb 2>/dev/null; return; }
  # The title, the keys' page, a level's first moves; then both windows closed.
  sleep 3
  to "$wa" Return; to "$wb" Return
  sleep 6
  to "$wa" Left; to "$wb" Right
  sleep 5
  to "$wa" Up Down; to "$wb" Down Up
  sleep 2
  kill -TERM $pa $pb 2>/dev/null
  wait $pa; sa=$?; wait $pb; sb=$?
  recs=$(ls "$dir"/data/pipewell/recording-*.txt 2>/dev/null | wc -l)
  if [ "$recs" != 2 ]; then echo "bad $n: $recs recordings ($dir; a: $(tr "\n" " " <"$dir/a.err") b: $(tr "\n" " " <"$dir/b.err"))"; return; fi
  if cmp -s "$dir/data/pipewell/recording-0001.txt" "$dir/data/pipewell/recording-0002.txt"; then echo "bad $n: the same recording twice"; return; fi
  for f in "$dir"/data/pipewell/recording-*.txt; do
    (cd "$dir/again" && rm -f score.dat && "$replay" "$f" >/dev/null 2>"$dir/replay.err")
    st=$?
    if [ -s "$dir/replay.err" ] || { [ "$st" != "$sa" ] && [ "$st" != "$sb" ]; }; then
      echo "bad $n: $(basename "$f") replays to $st ($(head -c 200 "$dir/replay.err"))"; return
    fi
  done
  grep -h "recorded in" "$dir/a.err" "$dir/b.err" | sort | uniq -d | grep -q . && { echo "bad $n: both said the same file"; return; }
  rm -rf "$dir"
  echo "ok $n"
}

server() {  # server FIRST: pairs FIRST, FIRST+servers, ... on an X server of its own
  own_x_server 1024x768
  local n
  for n in $(seq "$1" "$servers" "$pairs"); do one_pair "$n"; done
}

out=$(mktemp)
for s in $(seq 1 "$servers"); do (server "$s" >"$out.$s") & done
wait
cat "$out".* | sort -k2 -n | grep -v '^ok' || true
good=$(cat "$out".* | grep -c '^ok')
rm -f "$out" "$out".*
echo "$good of $pairs pairs: two distinct recordings, each replaying to its game's end"
[ "$good" = "$pairs" ]
