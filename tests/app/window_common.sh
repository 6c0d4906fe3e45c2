# Shared by the window program's tests: a scratch folder with the data files, the program run
# in the background, its window found, its end waited for. Every outside tool has a timeout.
set -u
export LC_ALL=C.UTF-8

need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

fail() {
  echo "FAIL: $*"
  [ -f "${work:-}/err.txt" ] && sed 's/^/  stderr: /' "${work:-}/err.txt" | tail -5
  exit 1
}

# A fresh folder for one run: data files, its own config and data folders.
fresh() {
  work=$(mktemp -d /tmp/pipewell-app-XXXXXX)
  cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$work"/ || exit 1
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" PIPEWELL_DATA_DIR="$run_dir"
}

# start [OPTIONS]: the program in the background in $work; sets pid and wid.
start() {
  (cd "$work" && exec "$prog" "$@" >"$work/out.txt" 2>"$work/err.txt") &
  pid=$!
  wid=""
  local _
  for _ in $(seq 1 100); do
    wid=$(timeout 5 xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window showed"
}

# wait_end SECONDS: sets status, or fails when the program is still running by then.
wait_end() {
  local _
  status=""
  for _ in $(seq 1 $(($1 * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return 0
    fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  fail "still running $1 s after it was asked to end"
}

# The farewell: 56 empty lines, then 10 lines of 80 characters.
check_banner() {
  local newlines lines
  newlines=$(head -c 56 "$work/out.txt" | tr -cd '\n' | wc -c)
  lines=$(tail -c +57 "$work/out.txt" | wc -l)
  [ "$newlines" = 56 ] && [ "$lines" = 10 ] || fail "$1: no farewell banner on standard output"
}

key() { timeout 5 xdotool key --clearmodifiers "$@" >/dev/null 2>&1; }

# The window's place and size: "X Y W H".
geometry() {
  timeout 5 xdotool getwindowgeometry --shell "$wid" | awk -F= '
    /^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2} END {print x, y, w, h}'
}

# The window's place once the window manager has framed and placed it: the same reading twice in
# a row, a tenth of a second apart.
settled() {
  local last="" cur _
  for _ in $(seq 1 50); do
    cur=$(geometry)
    [ -n "$cur" ] && [ "$cur" = "$last" ] && { echo "$cur"; return 0; }
    last=$cur
    sleep 0.1
  done
  fail "the window did not settle (last at $cur)"
}
# in_x_server SECONDS WxH SCRIPT ARGS...: run outside an X server of its own, the script starts
# itself again inside one (xvfb-run, a screen of WxH) for at most SECONDS; inside, it goes on.
in_x_server() {
  local seconds=$1 screen=$2
  shift 2
  [ -n "${PW_APP_INNER:-}" ] && return 0
  export PW_APP_INNER=1
  exec timeout "$seconds" xvfb-run -a -s "-screen 0 ${screen}x24 -nolisten tcp" "$@"
}

# with_window_manager SECONDS [CLEANUP]: a small window manager for the rest of the run, for focus
# and fullscreen; at exit it goes, and CLEANUP (a command line) runs.
with_window_manager() {
  timeout "$1" openbox >/dev/null 2>&1 &
  wm=$!
  # shellcheck disable=SC2064
  trap "kill $wm 2>/dev/null; ${2:-}" EXIT
  # Until it manages the screen (a busy machine may take a while), not for a fixed second.
  local _
  for _ in $(seq 1 600); do
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm" 2>/dev/null || fail "the window manager ended at its start"
    sleep 0.05
  done
  fail "the window manager did not start"
}

# own_x_server WxH: an X server of this shell's own, found by the number it writes when it is
# ready (so servers started at the same moment never take the same one), with a small window
# manager, waited for until it manages the screen; DISPLAY is set, and both go at exit.
own_x_server() {
  local fifo num _
  fifo=$(mktemp -u /tmp/pipewell-xfd-XXXXXX)
  mkfifo "$fifo" || fail "no fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 30 num <"$fifo"
  rm -f "$fifo"
  [ -n "$num" ] || fail "the X server did not start"
  export DISPLAY=":$num"
  openbox >"$fifo.wm" 2>&1 &
  wm=$!
  # shellcheck disable=SC2064
  trap "kill \$wm $xvfb 2>/dev/null; rm -f $fifo.wm" EXIT
  # A machine busy with other tests can be slow to start it; one that ended is started again.
  for _ in $(seq 1 600); do
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    if ! kill -0 "$wm" 2>/dev/null; then
      openbox >>"$fifo.wm" 2>&1 &
      wm=$!
    fi
    sleep 0.05
  done
  sed 's/^/  openbox: /' "$fifo.wm" | tail -5
  fail "the window manager did not start"
}
