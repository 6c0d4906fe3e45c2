#!/usr/bin/env bash
# The pause a player sees: with the focus on another window, the game's picture is dimmed and
# "PAUSED" written over it, and it comes back as it was with the focus.
#
#   pause_overlay_test.sh PIPEWELL RUN_DIR   exit 0 passed, 1 failed, 77 skipped
prog=$1
run_dir=$2
. "$(dirname "$0")/window_common.sh"
need_tools xvfb-run xdotool openbox xmessage import
py=/usr/bin/python3
$py -c 'import PIL' 2>/dev/null || { echo "SKIP: no python3-pil"; exit 77; }

in_x_server 300 1366x768 "$0" "$@"
with_window_manager 300
fresh
start
sleep 6  # the intermission, which stands still on its own
read -r x y w h < <(geometry)
shot() { timeout 20 import -window root -crop "${w}x${h}+${x}+${y}" "$work/$1.png" || fail "no screenshot"; }
shot playing
timeout 60 xmessage -geometry +0+0 "elsewhere" 2>/dev/null &
other=$!
sleep 1.5
[ "$(timeout 5 xdotool getwindowfocus)" != "$wid" ] || fail "the game's window kept the focus"
shot paused
kill "$other"
sleep 1.5
shot back
kill -TERM "$pid"
wait_end 5
# Mean brightness of the window's middle (xmessage sits at the top left corner, away from it).
mean() { $py -c "
from PIL import Image, ImageStat
im = Image.open('$work/$1.png').convert('L')
w, h = im.size
print(round(ImageStat.Stat(im.crop((w // 4, h // 4, 3 * w // 4, 3 * h // 4))).mean[0], 1))"; }
a=$(mean playing); b=$(mean paused); c=$(mean back)
echo "pause_overlay: mean brightness playing $a, paused $b, back $c"
awk -v a="$a" -v b="$b" 'BEGIN { exit !(b < a * 0.75) }' || fail "the paused picture is not dimmed"
awk -v a="$a" -v c="$c" 'BEGIN { exit !(c > a * 0.9 && c < a * 1.1) }' || fail "the picture did not come back"
cp "$work"/paused.png /tmp/pipewell-paused.png 2>/dev/null
rm -rf "$work"
echo "pause_overlay: passed"
