#!/usr/bin/env bash
# Hang-up, interrupt and terminate at every moment of a run (the title, a fade, the intermission,
# the intermission with the window away, play): each ends the program through its way out, with
# the farewell banner and status 1 as a closed window gives, within two seconds, and leaves no
# half-written score table.
#
#   signals_test.sh PIPEWELL RUN_DIR        exit 0 passed, 1 failed, 77 skipped
prog=$1
run_dir=$2
. "$(dirname "$0")/window_common.sh"
need_tools xvfb-run xdotool openbox xmessage

if [ -z "${PW_APP_INNER:-}" ]; then
  export PW_APP_INNER=1
  exec timeout 600 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
timeout 600 openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; rm -rf /tmp/pipewell-app-*.sig' EXIT
sleep 1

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
  esac
}

passed=0
for m in title fade intermission away play; do
  for sig in HUP INT TERM; do
    fresh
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
    [ -e "$work/score.tmp" ] || [ -e "$work/data/pipewell/score.tmp" ] && fail "$m, SIG$sig: a half-written table"
    printf 'signals: %-12s SIG%-4s status %s, ended %.2f s after the signal\n' "$m" "$sig" "$status" \
      "$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')"
    rm -rf "$work"
    passed=$((passed + 1))
  done
done
echo "signals: passed, every signal at every moment"
