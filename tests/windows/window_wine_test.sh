#!/usr/bin/env bash
# pipewell.exe in a window under wine on a virtual X server, as a player meets it: its window
# comes up and reaches the title, F12 keeps pictures, Escape leaves the game; the same once more
# left by closing the window. The player's files go to %APPDATA%\pipewell\ with %APPDATA% in a
# folder whose name is not ASCII; the recording made there replays natively to the very same
# pictures, byte for byte. Screenshots of the screen are left in SHOTS_DIR to be looked at.
#
#   window_wine_test.sh WINE_RUN PREFIX PIPEWELL_EXE NATIVE_REPLAY RUN_DIR SHOTS_DIR
#   exit 0 passed, 1 failed, 77 skipped
wine_run=$1
prefix=$2
exe=$3
replay=$4
run_dir=$5
shots=$6
. "$(dirname "$0")/../app/window_common.sh"
need_tools Xvfb xdotool openbox import xprop
own_x_server 1024x768
mkdir -p "$shots"
work=$(mktemp -d /tmp/pipewell-wine-XXXXXX)
trap 'kill $wm $xvfb 2>/dev/null; [ -n "${PW_KEEP:-}" ] || rm -rf "$work"' EXIT
appdata="$work/J\xc3\xbcrgen \xe6\x95\xb0\xe6\x8d\xae"
appdata=$(printf "$appdata")
mkdir -p "$appdata"
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# wait_for NAME TEST: takes the window's picture until TEST (a function given the file) holds;
# the last is kept as SHOTS_DIR/NAME.png.
wait_for() {
  local _
  for _ in $(seq 1 "${PW_WAIT_ROUNDS:-300}"); do
    timeout 10 import -window "$wid" "$shots/$1.png" 2>/dev/null && "$2" "$shots/$1.png" && return 0
    sleep 0.1
  done
  return 1
}
# The mean of a colour channel (r, g, b) in percent, over the picture's top strip or all of it.
channel() { timeout 10 convert "$1" ${3:+-crop 100%x7%+0+0} -format "%[fx:int(100*mean.$2)]" info: 2>/dev/null || echo 0; }
colours() { timeout 10 identify -format '%k' "$1" 2>/dev/null || echo 0; }
# The title: the game's name drawn, many colours, no green field yet.
is_title() { [ "$(colours "$1")" -gt 16 ] && [ "$(channel "$1" g)" -lt 20 ]; }
# The intermission before a level: the green field, under the game's name.
is_intermission() { [ "$(channel "$1" g top)" -gt 45 ] && [ "$(channel "$1" r top)" -lt 15 ] && [ "$(colours "$1")" -gt 16 ]; }
# The level: the grey bar of the high score and the score along the top.
is_level() { [ "$(channel "$1" r top)" -gt 15 ] && [ "$(channel "$1" g top)" -lt 45 ]; }

# play NAME ENDING: one run, recorded; ENDING is how it is left (escape or close).
play() {
  local name=$1 ending=$2 _
  (cd "$work" && exec "$wine_run" "$prefix" cmd /c \
    "set APPDATA=$(winpath "$appdata")&& $(winpath "$exe") --record $name.txt" \
    >"$work/$name.out" 2>"$work/$name.err") &
  pid=$!
  wid=""
  for _ in $(seq 1 300); do
    wid=$(timeout 5 xdotool search --onlyvisible --name '^pipewell' 2>/dev/null | tail -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/$name.err"; fail "$name: the program ended before its window showed"; }
    sleep 0.1
  done
  [ -n "$wid" ] || fail "$name: no window showed"
  timeout 5 xdotool windowactivate --sync "$wid" >/dev/null 2>&1
  wait_for "$name-title" is_title || fail "$name: the window never showed the title"
  wait_for "$name-intermission" is_intermission || fail "$name: no intermission after the title"
  key F12
  # A key before the intermission listens (it is still fading in) is not taken: asked again.
  local tries
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    key Return
    PW_WAIT_ROUNDS=15 wait_for "$name-level" is_level && break
  done
  is_level "$shots/$name-level.png" || fail "$name: no level after Return"
  key F12
  for _ in 1 2 3; do key Left; key Up; key Down; done
  case $ending in
    escape)
      # Held, as a player holds it: the game looks at the key's state.
      timeout 5 xdotool keydown Escape
      for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
      timeout 5 xdotool keyup Escape ;;
    close) key alt+F4 ;;
  esac
  wait_end 30
  [ "$status" = 1 ] || fail "$name: left with status $status, not 1"
  [ -s "$work/$name.txt" ] || fail "$name: no recording"
  echo "window_wine: $name left by $ending with status $status"
}

play first escape
play second close
saved="$appdata/pipewell"
ls "$saved"/pipewell-000[1-4].png >/dev/null || fail "no pictures in %APPDATA%\\pipewell: $(ls "$saved" 2>&1)"

# Each recording replayed natively: the pictures it names are the window's, byte for byte.
n=0
for name in first second; do
  native="$work/native-$name"
  mkdir -p "$native"
  cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$native"/
  (cd "$native" && timeout 120 "$replay" "$work/$name.txt" >out.txt 2>err.txt)
  st=$?
  [ "$st" = 1 ] || fail "$name: the native replay ended with $st: $(cat "$native/err.txt")"
  cmp -s "$native/out.txt" "$work/$name.out" || fail "$name: the text screen differs from the window's"
  for pic in $(sed -n 's/^at [0-9]*us shot \(pipewell-[0-9]*\.png\)$/\1/p' "$work/$name.txt"); do
    cmp -s "$native/$pic" "$saved/$pic" || fail "$name: $pic differs from the window's"
    n=$((n + 1))
  done
done
[ "$n" = 4 ] || fail "$n pictures compared, not 4"
echo "window_wine: 2 games, $n pictures the same natively; %APPDATA% was $appdata"
