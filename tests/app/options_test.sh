#!/usr/bin/env bash
# The options screen as a player meets it in the window: F1 over a game in play, each page shown
# (the pictures are left in /tmp/pipewell-options-*.png to look at), a key bound on the keys
# page by pressing it, Escape back to the game, the bound key moving the piece, and the binding
# found in the settings file with the player's own lines as they were.
#
#   options_test.sh PIPEWELL RUN_DIR      exit 0 passed, 1 failed, 77 skipped
prog=$1
run_dir=$2
. "$(dirname "$0")/window_common.sh"
need_tools xvfb-run xdotool openbox import
py=/usr/bin/python3
$py -c 'import PIL' 2>/dev/null || { echo "SKIP: no python3-pil"; exit 77; }

in_x_server 300 1366x768 "$0" "$@"
with_window_manager 300
fresh
mkdir -p "$XDG_CONFIG_HOME/pipewell"
ini="$XDG_CONFIG_HOME/pipewell/pipewell.ini"
cat >"$ini" <<'INI'
# my own note: W for turning
[window]
scale = nearest

[keys]
up = w
INI
cp "$ini" "$work/ini.before"

start
read -r x y w h < <(geometry)
shot() { timeout 20 import -window root -crop "${w}x${h}+${x}+${y}" "$work/$1.png" 2>/dev/null || fail "no screenshot"; }
# What a screenshot shows: "panel" when the options screen is over the picture; else the column
# (0 to 6) of the falling piece near the top of the well, or "none".
look() { shot look; $py - "$work/look.png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
w, h = im.size
px = im.load()
def at(x, y):  # the 320 x 200 picture's pixel x, y
    return px[min(w - 1, int((x + 0.5) * w / 320)), min(h - 1, int((y + 0.5) * h / 200))]
panel = sum(1 for x in range(40, 280, 4) for y in range(30, 170, 4) if at(x, y) == (0x12, 0x1A, 0x28))
if panel > 200:
    print('panel'); sys.exit()
cols = [c for c in range(7) if any(sum(at(x, y)) > 240 for x in range(100 + 20 * c + 3, 117 + 20 * c, 2) for y in range(24, 60, 2))]
print(cols[0] if len(cols) == 1 else 'none')
PY
}
# until SECONDS WHAT: waits until look says WHAT (a column, "panel", or "column" for any column).
until_seen() {
  local _ now
  for _ in $(seq 1 $(($1 * 4))); do
    now=$(look)
    case "$2:$now" in
      column:[0-6] | "$now:$now") echo "$now"; return 0 ;;
    esac
    sleep 0.25
  done
  fail "waited $1 s for $2, saw '$now'"
}

# Into play: a key for the waiting screens until a piece falls.
for _ in $(seq 1 30); do
  [ "$(look)" != none ] && break
  key space
  sleep 1
done
col=$(until_seen 10 column)
echo "options: a piece falls in column $col"

key F1
until_seen 5 panel >/dev/null
cp "$work/look.png" /tmp/pipewell-options-general.png
key Tab
sleep 0.3
shot keys
cp "$work/keys.png" /tmp/pipewell-options-keys.png
key Tab
sleep 0.3
shot pad
cp "$work/pad.png" /tmp/pipewell-options-pad.png
# Back to the keys page (past Recordings and General), Left's first extra key: press A for it.
key Tab Tab Tab Return
sleep 0.3
key a
# The binding is kept in the file the moment it is made: wait for that, not for a guess of time.
for _ in $(seq 1 40); do grep -q '^left = a$' "$ini" && break; sleep 0.25; done
grep -q '^left = a$' "$ini" || fail "A was not bound to Left: $(cat "$ini")"
shot bound
cp "$work/bound.png" /tmp/pipewell-options-bound.png
key Escape
now=$(until_seen 5 column)
[ "$now" = "$col" ] || fail "the piece moved while the screen was open ($col, then $now)"

# A held down moves the piece left, as Left does.
timeout 5 xdotool keydown a
moved=""
for _ in $(seq 1 20); do
  now=$(look)
  if [ "$now" != none ] && [ "$now" -lt "$col" ]; then moved=$now; break; fi
  sleep 0.1
done
timeout 5 xdotool keyup a
[ -n "$moved" ] || fail "A did not move the piece from column $col"
echo "options: A moved the piece from column $col to $moved"

kill -TERM "$pid"
wait_end 5
grep -q '^left = a$' "$ini" || fail "the binding was not kept: $(cat "$ini")"
# The player's own lines, every one of them, as they were.
while IFS= read -r line; do
  grep -qxF -- "$line" "$ini" || fail "the player's line '$line' is gone: $(cat "$ini")"
done <"$work/ini.before"
rm -rf "$work"
echo "options: passed"
