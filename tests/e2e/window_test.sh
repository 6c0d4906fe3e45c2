#!/usr/bin/env bash
# Starts the real pipewell in a virtual X server, plays it with real key events (a key at the
# intermission, moves, turns and drops, then Escape held in play), and checks that it ends with
# the farewell banner on its standard output and status 1, the Escape way out.
#
# Also measures and prints: the time from start to the title screen, and the CPU the process
# takes (percent of one core over 5 s) while it waits at the intermission and while a level plays.
#
#   window_test.sh PIPEWELL RUN_DIR        exit 0 passed, 1 failed, 77 skipped
set -u
export LC_ALL=C.UTF-8
prog=$1
run_dir=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in xvfb-run xdotool import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

if [ -z "${PW_E2E_INNER:-}" ]; then
  export PW_E2E_INNER=1
  # The whole run has a bound of its own, below the test's, so a stuck tool is reported here.
  exec timeout -k 5 160 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

# Every call of an outside tool has a bound: a window that went away must not hold the test.
x() { timeout -k 2 15 "$@"; }

work=$(mktemp -d /tmp/pipewell-e2e-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$work"/ || exit 1
cd "$work" || exit 1
# The window at 960 x 720 whatever the screen's size, and the settings kept in the scratch folder.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/pipewell" && printf '[window]\nwidth = 960\nheight = 720\n' >"$XDG_CONFIG_HOME/pipewell/pipewell.ini"

hz=$(getconf CLK_TCK)
now() { date +%s.%N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Percent of one core the process takes over the next 5 seconds.
cpu_5s() {
  local a b
  a=$(cpu_ticks "$1") || return 1
  threads_a=$(thread_ticks "$1")
  sleep 5
  b=$(cpu_ticks "$1") || return 1
  threads_b=$(thread_ticks "$1")
  awk -v a="$a" -v b="$b" -v hz="$hz" 'BEGIN { printf "%.1f", 100 * (b - a) / (hz * 5) }'
}
# "TID:ticks ..." of every thread, to tell the window's thread from the machine's.
thread_ticks() {
  local t
  for t in /proc/"$1"/task/*; do printf '%s:%s ' "${t##*/}" "$(awk '{print $14 + $15}' "$t/stat")"; done
}
per_thread() {
  awk -v a="$1" -v b="$2" -v hz="$hz" 'BEGIN {
    n = split(a, xa, " "); for (i = 1; i <= n; i++) { split(xa[i], p, ":"); before[p[1]] = p[2] }
    n = split(b, xb, " "); for (i = 1; i <= n; i++) { split(xb[i], p, ":"); printf "%s%.1f%%", (i > 1 ? " + " : ""), 100 * (p[2] - before[p[1]]) / (hz * 5) }
  }'
}
# A checksum of what the window shows, and whether it is all black.
grab() { x import -silent -window "$1" rgb:- 2>/dev/null | md5sum | cut -c1-12; }
lit() { x import -silent -window "$1" gray:- 2>/dev/null | tr -d '\000' | head -c 1 | wc -c; }

fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

# A build with the sanitizers checks for leaks at the end: the system libraries' own leaks are
# suppressed, and a leak of ours ends with a status of its own instead of the 1 of the way out.
# The software GL driver is kept loaded to the end, as it stays in any process that does not
# check: unloaded early, what it still holds would be reported from a library no longer there.
export LSAN_OPTIONS="suppressions=$here/../host/lsan.supp:print_suppressions=0:exitcode=23"
preload=""
if ldd "$prog" 2>/dev/null | grep -q libasan; then
  for d in /usr/lib/*/dri/swrast_dri.so; do [ -f "$d" ] && preload=$d && break; done
fi

t0=$(now)
if [ -n "$preload" ]; then
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" LD_PRELOAD="$preload" \
    "$prog" >"$work/stdout.txt" 2>"$work/stderr.txt" &
else
  "$prog" >"$work/stdout.txt" 2>"$work/stderr.txt" &
fi
pid=$!

# The window the game shows. SDL may make a first window and replace it when the renderer
# starts, so only a window that is mapped and viewable counts, and only once it is still the
# same one a moment later.
wid=""
seen=""
for _ in $(seq 1 150); do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before it showed a window"
  cur=$(x xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1)
  if [ -n "$cur" ] && [ "$cur" = "$seen" ]; then wid=$cur; break; fi
  seen=$cur
  sleep 0.1
done
[ -n "$wid" ] || fail "no window appeared"
t_window=$(now)
x xdotool windowfocus "$wid" 2>/dev/null

# The title: the first picture that is not all black, then the same picture twice in a row.
t_first=""
t_title=""
last=""
for _ in $(seq 1 60); do
  if [ "$(lit "$wid")" != 0 ]; then
    [ -z "$t_first" ] && t_first=$(now)
    cur=$(grab "$wid")
    if [ "$cur" = "$last" ]; then t_title=$(now); break; fi
    last=$cur
  fi
  sleep 0.05
done
# A blank title picture cannot be seen; the run goes on, and the figure says so.
[ -n "$t_title" ] || echo "pipewell e2e: no title picture seen (is init_2.vor blank?)"

# The intermission waits about 5 s after the start (title 3 s, then two fades).
while [ "$(awk -v a="$(now)" -v b="$t0" 'BEGIN { print (a - b < 6) }')" = 1 ]; do sleep 0.2; done
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
cpu_5s "$pid" >"$work/cpu_wait" || fail "the program ended while waiting"
cpu_wait=$(cat "$work/cpu_wait")
threads_a=""; threads_b=""
a=$(cpu_ticks "$pid"); threads_a=$(thread_ticks "$pid"); sleep 5; threads_b=$(thread_ticks "$pid")
wait_threads=$(per_thread "$threads_a" "$threads_b")

# A quick tap, as key-sending tools and fast fingers give: press and release arrive together.
x xdotool key Return
# The level opening: four fades, a second of picture, the starting water, a second of number.
sleep 7
# The key was taken: the level plays, its empty well (palette entry 1) and the pillar beside it
# in the play screen's own colours down the leftmost column, at three heights.
rgb_at() { x convert "$1" -format "%[fx:int(255*p{$2}.r+0.5)],%[fx:int(255*p{$2}.g+0.5)],%[fx:int(255*p{$2}.b+0.5)]" info: 2>/dev/null; }
want_well=$(rgb_at screen.vor 110,100)
want_pillar=$(rgb_at screen.vor 98,100)
well_colour() {
  x import -silent -window "$wid" "$work/play.png" 2>/dev/null || return 1
  local y
  for y in 145 289 433; do
    [ "$(rgb_at "$work/play.png" 331,"$y")" = "$want_well" ] || return 1
    [ "$(rgb_at "$work/play.png" 295,"$y")" = "$want_pillar" ] || return 1
  done
}
well_colour || fail "the level did not start after a key at the intermission"
cpu_play_a=$(cpu_ticks "$pid"); tp_a=$(now)
for k in Left Left Up Down; do x xdotool key --delay 80 "$k"; sleep 0.4; done
sleep 1
for k in Right Up Up Down; do x xdotool key --delay 80 "$k"; sleep 0.4; done
sleep 0.4
cpu_play_b=$(cpu_ticks "$pid"); tp_b=$(now)
cpu_play=$(awk -v a="$cpu_play_a" -v b="$cpu_play_b" -v hz="$hz" -v s="$tp_a" -v e="$tp_b" \
  'BEGIN { printf "%.1f", 100 * (b - a) / (hz * (e - s)) }')
kill -0 "$pid" 2>/dev/null || fail "the program ended during play"

# Escape held in play: the game ends, and the first fade of the high-score screen leaves.
x xdotool keydown Escape
sleep 1
x xdotool keyup Escape
status=""
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; break; fi
  sleep 0.1
done
[ -n "$status" ] || fail "the program did not end after Escape"

if [ -n "$t_title" ]; then
  awk -v t0="$t0" -v w="$t_window" -v f="$t_first" -v t="$t_title" 'BEGIN {
    printf "pipewell e2e: window after %.2f s, title first shown %.2f s and settled %.2f s after start\n", w - t0, f - t0, t - t0 }'
fi
echo "pipewell e2e: CPU ${cpu_wait}% of one core waiting at the intermission (by thread, 5 s more: $wait_threads), ${cpu_play}% while a level plays"

if grep -q -e 'Sanitizer' -e 'runtime error' "$work/stderr.txt"; then
  head -40 "$work/stderr.txt"
  fail "the sanitizers reported a fault (above)"
fi
[ "$status" = 1 ] || fail "status $status, not 1"
newlines=$(head -c 56 "$work/stdout.txt" | tr -cd '\n' | wc -c)
[ "$newlines" = 56 ] || fail "the banner does not start with 56 newlines"
lines=$(tail -c +57 "$work/stdout.txt" | wc -l)
[ "$lines" = 10 ] || fail "the banner has $lines lines, not 10"
while IFS= read -r line; do
  n=$(printf '%s' "$line" | wc -m)
  [ "$n" = 80 ] || fail "a banner line of $n characters: '$line'"
done < <(tail -c +57 "$work/stdout.txt")
echo "pipewell e2e: passed (status $status, banner of 10 lines)"
exit 0
