#!/usr/bin/env bash
# The window program as a player meets it: --help and a bad option without any display, the
# first window's size on a 1366 x 768 desktop, fullscreen chosen with Alt+Enter (and F11) kept
# for the next run, the command line counting for one run only.
#
# F12's screenshot said by its whole path (and, with no data folder to keep it, that it cannot
# be saved), and a missing data file said on standard error.
# With the source and build folders, also `make run` left with Escape: the game's own way out,
# which make does not report as an error.
#
#   window_run_test.sh PIPEWELL RUN_DIR [SOURCE_DIR BUILD_DIR]   exit 0 passed, 1 failed, 77 skipped
prog=$1
run_dir=$2
src_dir=${3:-}
build_dir=${4:-}
. "$(dirname "$0")/window_common.sh"

if [ -z "${PW_APP_INNER:-}" ]; then
  # Without a display: the help and the usage errors need none, and open no window.
  fresh
  out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$prog" --help)
  [ $? = 0 ] || fail "--help: status not 0"
  for opt in --help --version --fullscreen --window --size --scale --no-aspect --data-dir --no-pause-on-focus-loss; do
    printf '%s' "$out" | grep -q -- "$opt" || fail "--help does not list $opt"
  done
  ver=$(env -u DISPLAY timeout 10 "$prog" --version)
  printf '%s' "$ver" | grep -Eq '^pipewell [0-9]+\.[0-9]+' || fail "--version says '$ver'"
  for bad in "--bogus" "--size 12" "--scale blurry" "--size" "stray"; do
    # shellcheck disable=SC2086
    (cd "$work" && env -u DISPLAY timeout 10 "$prog" $bad >"$work/out.txt" 2>"$work/err.txt")
    st=$?
    [ "$st" = 2 ] || fail "$bad: status $st, not 2"
    [ "$(head -1 "$work/err.txt" | cut -c1-10)" = "pipewell: " ] || fail "$bad: no one-line message"
    grep -q '^usage: pipewell' "$work/err.txt" || fail "$bad: no usage"
  done
  [ ! -e "$work/config" ] || fail "the settings were written without a game"
  rm -rf "$work"
  need_tools xvfb-run xdotool openbox
  in_x_server 300 1366x768 "$0" "$@"
fi
with_window_manager 300
ini() { cat "$XDG_CONFIG_HOME/pipewell/pipewell.ini" 2>/dev/null; }
end_run() {
  kill -TERM "$pid"
  wait_end 5
  [ "$status" = 1 ] || fail "$1: status $status"
}

fresh
# The first run: the largest multiple of 320 x 240 in 85 % of 1366 x 768 is 640 x 480.
start
sleep 1
read -r x y w h < <(geometry)
[ "$w $h" = "640 480" ] || fail "the first window is ${w}x$h, not 640x480"
echo "window_run: first window ${w}x$h at $x,$y on 1366x768"
key alt+Return
sleep 1
read -r x y w h < <(geometry)
[ "$w $h" = "1366 768" ] || fail "Alt+Enter did not fill the screen (${w}x$h)"
end_run "first run"
ini | grep -q '^fullscreen = on' || fail "fullscreen was not kept: $(ini)"

# The next run opens fullscreen; F11 goes back to the window, which is kept too.
start
sleep 1
read -r x y w h < <(geometry)
[ "$w $h" = "1366 768" ] || fail "the second run did not open fullscreen (${w}x$h)"
key F11
sleep 1
read -r x y w h < <(geometry)
[ "$w $h" = "640 480" ] || fail "F11 did not bring the window back (${w}x$h)"
end_run "second run"
ini | grep -q '^fullscreen = off' || fail "the window was not kept: $(ini)"

# The command line counts for this run only.
start --fullscreen --scale integer
sleep 1
read -r x y w h < <(geometry)
[ "$w $h" = "1366 768" ] || fail "--fullscreen did not fill the screen (${w}x$h)"
end_run "--fullscreen run"
ini | grep -q '^fullscreen = off' || fail "--fullscreen was kept"
ini | grep -q '^scale = sharp' || fail "--scale was kept"

# A size the player writes in the file is the window's size.
sed -i 's/^\[window\]$/[window]\nwidth = 960\nheight = 720/' "$XDG_CONFIG_HOME/pipewell/pipewell.ini"
start
sleep 1
read -r x y w h < <(geometry)
[ "$w $h" = "960 720" ] || fail "the remembered size was not used (${w}x$h)"
end_run "sized run"
# The file the game wrote and the player edited reads without a warning.
! grep '^pipewell:' "$work/err.txt" || fail "warnings about the settings"
rm -rf "$work"

# A file written by hand keeps every line as it was: F11 changes only its own line.
fresh
mkdir -p "$XDG_CONFIG_HOME/pipewell"
hand="$XDG_CONFIG_HOME/pipewell/pipewell.ini"
printf '# mine, do not lose\n[window]\nfullscreen = off   # the laptop\nscael = nearest\n\n[gamepad]\ndead_zone = 99999\nup = a\n; the end\n' >"$hand"
start
key F11
for _ in $(seq 1 50); do read -r x y w h < <(geometry); [ "$w $h" = "1366 768" ] && break; sleep 0.1; done
[ "$w $h" = "1366 768" ] || fail "F11 did not fill the screen (${w}x$h)"
end_run "hand-written run"
want=$(printf '# mine, do not lose\n[window]\nfullscreen = on   # the laptop\nscael = nearest\n\n[gamepad]\ndead_zone = 99999\nup = a\n; the end\n')
# The window's own lines (its place and size) may be added under [window]; nothing else changes.
got=$(grep -Ev '^(x|y|width|height) = ' "$hand")
[ "$got" = "$want" ] || fail "the hand-written file changed: $(cat "$hand")"
[ "$(grep -c '^pipewell: ' "$work/err.txt")" = 2 ] || fail "not one warning for each line the game could not use"
grep -q 'pipewell.ini:4: ' "$work/err.txt" || fail "the warning does not name line 4"

# A pipe in the file's place holds nothing up: the window opens, and the pipe stays a pipe.
rm "$hand"
mkfifo "$hand"
start
key F11
end_run "pipe run"
[ -p "$hand" ] || fail "the pipe was written over"
[ "$(grep -c '^pipewell: ' "$work/err.txt")" = 1 ] || fail "not one warning for the pipe"
rm -rf "$work"

# F12 saves the picture and says where, by its whole path.
fresh
start
key F12
for _ in $(seq 1 50); do grep -q '^pipewell: screenshot ' "$work/err.txt" && break; sleep 0.1; done
shot=$(sed -n 's/^pipewell: screenshot //p' "$work/err.txt")
end_run "screenshot run"
case $shot in /*) ;; *) fail "F12 said '$shot', not a whole path" ;; esac
[ "$shot" = "$XDG_DATA_HOME/pipewell/pipewell-0001.png" ] || fail "F12 saved $shot, not in the player's data folder"
[ -s "$shot" ] || fail "F12 named $shot, which is not there"
echo "window_run: F12 said $shot"
rm -rf "$work"

# A data folder that can keep nothing (a file where it would be made): said once at the start,
# and F12 then says it cannot save the picture rather than putting it in the current folder.
fresh
: >"$work/data"
start
key F12
for _ in $(seq 1 50); do grep -q '^pipewell: cannot save the screenshot: ' "$work/err.txt" && break; sleep 0.1; done
end_run "unkept screenshot run"
grep -q "^pipewell: cannot make the data folder $work/data/pipewell ($work/data is not a folder), so no score" "$work/err.txt" ||
  fail "the folder that keeps nothing was not said at the start"
[ "$(grep -c '^pipewell: cannot save the screenshot: cannot make the data folder' "$work/err.txt")" = 1 ] ||
  fail "F12 did not say it cannot save"
ls "$work"/pipewell-*.png >/dev/null 2>&1 && fail "F12 wrote the picture into the current folder"
echo "window_run: F12 with no data folder said: $(grep '^pipewell: cannot save the screenshot' "$work/err.txt")"
rm -rf "$work"

# A data file missing: its message on standard error, the farewell banner alone on standard output.
fresh
mkdir -p "$work/empty"
(cd "$work" && PIPEWELL_DATA_DIR="$work/empty" timeout 30 "$prog" >"$work/out.txt" 2>"$work/err.txt")
status=$?
[ "$status" = 1 ] || fail "missing data: status $status, not 1"
grep -q '^There is not [a-z0-9_]*\.[a-z]* \. \. \.$' "$work/err.txt" || fail "missing data: no message on standard error"
grep -q 'There is not' "$work/out.txt" && fail "missing data: the message is on standard output"
check_banner "missing data"
echo "window_run: missing data said on standard error: $(grep 'There is not' "$work/err.txt")"
rm -rf "$work"

if [ -n "$src_dir" ] && [ -n "$build_dir" ]; then
  fresh
  (cd "$work" && exec timeout 120 make -C "$src_dir" --no-print-directory run BUILD="$build_dir" >"$work/out.txt" 2>&1) &
  pid=$!
  for _ in $(seq 1 300); do
    wid=$(timeout 5 xdotool search --onlyvisible --name '^pipewell$' 2>/dev/null | tail -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "make run ended before the window showed: $(tail -3 "$work/out.txt")"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "make run showed no window"
  # Escape held: the next fade ends the game through its way out, status 1.
  timeout 5 xdotool keydown --window "$wid" Escape
  wait_end 30
  timeout 5 xdotool keyup Escape
  grep -E -q '^make(\[[0-9]+\])?: \*\*\*' "$work/out.txt" && fail "make run reported an error: $(grep '^make' "$work/out.txt")"
  [ "$status" = 0 ] || fail "make run: status $status after Escape"
  [ "$(grep -c -x ' *.\{1,\}' "$work/out.txt")" -ge 10 ] || fail "make run: no farewell banner"
  echo "window_run: make run left with Escape, status $status, no error from make"
  rm -rf "$work"
fi
echo "window_run: passed"
