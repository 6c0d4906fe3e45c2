#!/usr/bin/env bash
# The window destroyed from outside (as a session ending or a window manager does it): each time
# the program ends within a second, with the farewell banner and status 1 as a closed window
# gives, at whatever moment it comes (the title's fade, the intermission, a level in play).
#
#   outside_close_test.sh PIPEWELL RUN_DIR [TIMES]   exit 0 passed, 1 failed, 77 skipped
prog=$1
run_dir=$2
times=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_common.sh"
need_tools Xvfb xdotool openbox xprop
py=/usr/bin/python3
$py -c 'from PIL import ImageGrab' 2>/dev/null || { echo "SKIP: no python3-pil"; exit 77; }
export PIPEWELL_REPLAY="$run_dir/pipewell-replay"
refs=$(mktemp -d /tmp/pipewell-close-XXXXXX)
cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$refs"/
$py "$here/screen_watch.py" refs "$refs" || fail "no reference pictures"
own_x_server 1024x768
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$refs"' EXIT

screen() { $py "$here/screen_watch.py" wait "$refs" "$wid" "$@" || fail "run $i: $1 never showed"; }
# The moments, in turn: at once, as the title fades in; the title standing; the intermission;
# a level in play.
moments=(now title intermission play)
for i in $(seq 1 "$times"); do
  d=${moments[$(((i - 1) % ${#moments[@]}))]}
  fresh
  start
  case $d in
    title | intermission) screen "$d" 30 ;;
    play) screen intermission 30; key Return; screen play 30 ;;
  esac
  kill -0 "$pid" 2>/dev/null || fail "run $i: the program ended before its window was destroyed"
  timeout 5 xdotool windowclose "$wid" >/dev/null 2>&1
  t0=$(date +%s.%N)
  wait_end 1
  [ "$status" = 1 ] || fail "run $i ($d): status $status, not 1"
  check_banner "run $i ($d)"
  printf 'outside_close: run %2d, destroyed at %-12s ended %.2f s later\n' "$i" "$d" \
    "$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN {print b - a}')"
  rm -rf "$work"
done
echo "outside_close: passed, $times times"
