#!/usr/bin/env bash
# Hang-up, interrupt and terminate at every moment of a run (the title, a fade, the intermission,
# the intermission with the window away, play, the name entry of a lost game): each ends the
# program through its way out, with the farewell banner and status 1 as a closed window gives,
# within two seconds, and leaves the score table as it was, never half-written.
# Each case waits for its screen to show (told from the window's pixels), and the cases run in a
# few X servers of their own at once.
#
#   signals_test.sh PIPEWELL RUN_DIR        exit 0 passed, 1 failed, 77 skipped
#   env: PW_SIGNAL_MOMENTS="title fade ..." PW_SIGNAL_WORKERS=4
prog=$1
run_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_common.sh"
need_tools Xvfb xdotool openbox xmessage xwininfo xprop
py=/usr/bin/python3
$py -c 'from PIL import ImageGrab' 2>/dev/null || { echo "SKIP: no python3-pil"; exit 77; }
export PIPEWELL_REPLAY="$run_dir/pipewell-replay"

top=$(mktemp -d /tmp/pipewell-signals-XXXXXX)
trap 'rm -rf "$top"' EXIT
refs=$top/refs
mkdir -p "$refs"
cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$refs"/
$py "$here/screen_watch.py" refs "$refs" || fail "no reference pictures"

screen() { $py "$here/screen_watch.py" wait "$refs" "$wid" "$@" || fail "$m: $1 never showed"; }

# moment: what to do after the window shows, before the signal.
moment() {
  case $1 in
    title) screen title 20 ;;
    fade) screen title 20; screen fade 20 ;;
    intermission) screen intermission 30 ;;
    away) screen intermission 30
      timeout 30 xmessage -geometry +0+0 "elsewhere" 2>/dev/null &
      other=$!
      screen paused 20       # another window has the focus: the game stands paused, dimmed
      [ "$(timeout 5 xdotool getwindowfocus)" != "$wid" ] || fail "away: the game's window kept the focus" ;;
    play) screen intermission 30; key Return; screen play 30 ;;
    # Every piece dropped where it comes: the water soon leaks, and the table asks for a name.
    name) screen intermission 30; key Return; screen play 30; screen name 60 Down ;;
  esac
}

# A table of ten low scores, so that any lost game earns a place and its name is asked for.
low_table() {
  local f
  for f in "$work/score.dat" "$XDG_DATA_HOME/pipewell/score.dat"; do
    mkdir -p "$(dirname "$f")"
    {
      printf '\001\000\001\011\002\000\003\000\006\000\000\001\000\000\000\000'
      for _ in 1 2 3 4 5 6 7 8 9 10; do printf 'OLD      \000\000\000\000\000\003\000                '; done
    } >"$f"
  done
  md5sum "$work/score.dat" | cut -c1-32 >"$work/table.md5"
}

one_case() {
  m=$1
  sig=$2
  fresh
  low_table
  other=""
  start
  moment "$m"
  kill -0 "$pid" 2>/dev/null || fail "$m: the program ended before SIG$sig"
  t0=$(date +%s.%N)
  kill -"$sig" "$pid"
  wait_end 2
  t1=$(date +%s.%N)
  [ -n "$other" ] && kill "$other" 2>/dev/null
  [ "$status" = 1 ] || fail "$m, SIG$sig: status $status, not 1"
  check_banner "$m, SIG$sig"
  ls "$work" "$work/data/pipewell" 2>/dev/null | grep -q '\.tmp$' && fail "$m, SIG$sig: a half-written table"
  [ "$(md5sum "$work/score.dat" | cut -c1-32)" = "$(cat "$work/table.md5")" ] || fail "$m, SIG$sig: the table changed"
  printf 'signals: %-12s SIG%-4s status %s, ended %.2f s after the signal\n' "$m" "$sig" "$status" \
    "$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')"
  rm -rf "$work"
}

# The cases, longest first, taken one at a time by whichever worker is free.
queue=$top/queue
for m in name play away intermission fade title; do
  case " ${PW_SIGNAL_MOMENTS:-title fade intermission away play name} " in *" $m "*) ;; *) continue ;; esac
  for sig in HUP INT TERM; do echo "$m $sig"; done
done >"$queue"
cases=$(wc -l <"$queue")
take() {
  (
    flock 9
    head -1 "$queue"
    sed -i 1d "$queue"
  ) 9>"$queue.lock"
}
worker() {
  own_x_server 1024x768
  local m sig
  while read -r m sig < <(take) && [ -n "$m" ]; do one_case "$m" "$sig"; done
}

t_start=$(date +%s.%N)
pids=""
for w in $(seq 1 "${PW_SIGNAL_WORKERS:-4}"); do
  (worker) >"$top/worker$w.log" 2>&1 &
  pids="$pids $!"
done
failed=0
for p in $pids; do wait "$p" || failed=1; done
cat "$top"/worker*.log
[ "$failed" = 0 ] || { echo "FAIL: a worker failed (above)"; exit 1; }
passed=$(cat "$top"/worker*.log | grep -c '^signals: ')
[ "$passed" = "$cases" ] || fail "only $passed of $cases cases ran"
echo "signals: passed, every signal at every moment ($cases cases in $(awk -v a="$t_start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.0f", b - a}') s)"
