#!/usr/bin/env bash
# The window opens where the player left it, under a window manager that frames it: runs in a row
# open at the very same place, first centred, then, once the player has moved the window, where it
# was moved to, three times over (no creeping by the frame's size from run to run).
#
#   window_place_test.sh PIPEWELL RUN_DIR    exit 0 passed, 1 failed, 77 skipped
prog=$1
run_dir=$2
. "$(dirname "$0")/window_common.sh"
need_tools xvfb-run xdotool openbox
in_x_server 240 1366x768 "$0" "$@"
with_window_manager 240

saved() { sed -n 's/^\(x\|y\) = //p' "$XDG_CONFIG_HOME/pipewell/pipewell.ini" 2>/dev/null | paste -sd, -; }
one_run() {
  start
  read -r x y w h < <(settled)
  [ -n "${1:-}" ] && { $1; read -r x y w h < <(settled); }
  kill -TERM "$pid"
  wait_end 5
  [ "$status" = 1 ] || fail "status $status"
}

fresh
places=""
for run in 1 2 3; do
  one_run
  places="$places $x,$y"
  echo "window_place: run $run opened at $x,$y (${w}x$h), kept as $(saved)"
done
set -- $places
[ "$1" = "$2" ] && [ "$2" = "$3" ] || fail "three runs opened at$places"

# The player drags the window elsewhere (the window manager moves the frame, as a drag does).
move() { timeout 5 xdotool windowmove "$wid" 200 150; sleep 0.2; }
one_run move
moved="$x,$y"
echo "window_place: moved to $moved, kept as $(saved)"
[ "$moved" != "$3" ] || fail "the window did not move"
for run in 1 2 3; do
  one_run
  echo "window_place: run $run after the move opened at $x,$y"
  [ "$x,$y" = "$moved" ] || fail "moved to $moved, opened at $x,$y"
done
rm -rf "$work"
echo "window_place: passed"
