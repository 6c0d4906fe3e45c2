#!/usr/bin/env bash
# Hang-up, interrupt and terminate at every moment of a run (the title, a fade, the intermission,
# the intermission with the window away, play, the name entry of a lost game): each ends the
# program through its way out, with the farewell banner and status 1 as a closed window gives,
# within two seconds, and leaves the score table as it was, never half-written.
#
#   signals_test.sh PIPEWELL RUN_DIR        exit 0 passed, 1 failed, 77 skipped
prog=$1
run_dir=$2
. "$(dirname "$0")/window_common.sh"
need_tools xvfb-run xdotool openbox xmessage

in_x_server 600 1024x768 "$0" "$@"
with_window_manager 600 'rm -rf /tmp/pipewell-app-*.sig'

# moment: what to do after the window shows, before the signal.
moment() {
  case $1 in
    title) sleep 2.3 ;;          # the title stands
    fade) sleep 3.2 ;;           # the title fades out
    intermission) sleep 6 ;;
    away) sleep 6
      timeout 30 xmessage -geometry +0+0 "elsewhere" 2>/dev/null &
      other=$!
      sleep 1.5                  # another window has the focus: the game stands paused
      [ "$(timeout 5 xdotool getwindowfocus)" != "$wid" ] || fail "away: the game's window kept the focus" ;;
    play) sleep 6; key Return; sleep 9 ;;
    name) sleep 6; key Return; sleep 8
      # Every piece dropped where it comes: the water soon leaks, and the table asks for a name.
      for _ in $(seq 1 80); do key Down; sleep 0.25; done ;;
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

passed=0
for m in ${PW_SIGNAL_MOMENTS:-title fade intermission away play name}; do
  for sig in HUP INT TERM; do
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
    passed=$((passed + 1))
  done
done
echo "signals: passed, every signal at every moment"
