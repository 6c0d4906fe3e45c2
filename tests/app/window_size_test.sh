#!/usr/bin/env bash
# The window never opens larger than the desktop: on a 1280x1024 screen a kept 5000x4000 (a bigger
# monitor last time) and an asked --size 8000x6000 open as the widest 4:3 window that fits, and
# --size 16384x16384, beyond any screen, is refused at once with the limit said.
#
#   window_size_test.sh PIPEWELL RUN_DIR    exit 0 passed, 1 failed, 77 skipped
prog=$1
run_dir=$2
. "$(dirname "$0")/window_common.sh"
need_tools xvfb-run xdotool openbox
in_x_server 240 1280x1024 "$0" "$@"
with_window_manager 240

opens_as() {
  local want=$1
  shift
  start "$@"
  read -r _ _ w h < <(settled)
  got="${w}x$h"
  kill -TERM "$pid"
  wait_end 5
  echo "window_size: ${what} opened at $got"
  [ "$got" = "$want" ] || fail "${what}: opened at $got, not $want"
}

fresh
mkdir -p "$XDG_CONFIG_HOME/pipewell"
printf '[window]\nwidth = 5000\nheight = 4000\n' >"$XDG_CONFIG_HOME/pipewell/pipewell.ini"
what="a kept 5000x4000"
opens_as 1280x960
what="--size 8000x6000"
opens_as 1280x960 --size 8000x6000
what="--size 640x480"
opens_as 640x480 --size 640x480

(cd "$work" && exec "$prog" --size 16384x16384 >"$work/out.txt" 2>"$work/err.txt")
status=$?
[ "$status" = 2 ] || fail "--size 16384x16384 ended with status $status, not 2"
grep -q "each at most 8192" "$work/err.txt" || fail "--size 16384x16384: the limit is not said"
echo "window_size: --size 16384x16384 refused: $(head -1 "$work/err.txt")"
rm -rf "$work"
echo "window_size: passed"
