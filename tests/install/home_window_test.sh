#!/usr/bin/env bash
# The real window program started from a folder of its own, with a home folder made for the test:
# the high-score table goes to that home's .local/share/pipewell/ (made on first use), never to
# the folder the game was started in, and a second start reads it back; a screenshot goes there too.
#
# Each game is played to its end by dropping every piece at once; a letter key sent with every
# drop does nothing in play and, once the name entry is up, types a full name of nine letters,
# which ends the entry by itself. A changed table on disk says that game has been saved.
#
# The window's class is the one the desktop entry names, so a dock groups the window with its
# launcher.
#
#   home_window_test.sh PIPEWELL DESKTOP_FILE   exit 0 passed, 1 failed, 77 skipped
set -u
export LC_ALL=C.UTF-8
prog=$1
desktop=$2
for tool in xvfb-run xdotool xprop python3 timeout; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [ -z "${PW_HOME_INNER:-}" ]; then
  export PW_HOME_INNER=1
  exec timeout 280 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

work=$(mktemp -d /tmp/pipewell-home-XXXXXX)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/err.txt" ] && sed "s/^/  stderr: /" "$work/err.txt"
  [ -f "$work/out.txt" ] && tail -c 300 "$work/out.txt" | sed "s/^/  stdout: /"
  exit 1
}

export HOME=$work/home
unset XDG_DATA_HOME PIPEWELL_DATA_DIR
mkdir -p "$HOME" "$work/elsewhere"
table=$HOME/.local/share/pipewell/score.dat
sum() { [ -f "$table" ] && md5sum "$table" | cut -c1-32; }
x() { timeout 10 xdotool "$@" 2>/dev/null; }

start() {
  (cd "$work/elsewhere" && exec "$prog" >"$work/out.txt" 2>"$work/err.txt") &
  pid=$!
  wid=""
  for _ in $(seq 1 100); do
    # the game's own window once it is mapped and viewable, not any window of the process
    wid=$(x search --onlyvisible --pid "$pid" --name '^pipewell$' | tail -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window appeared"
  x windowfocus "$wid"
}

# Drops pieces (and sends `letter`) until the table on disk differs from `before`.
play_until_saved() {
  local letter=$1 before=$2
  for _ in $(seq 1 300); do
    [ "$(sum)" != "$before" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended during play"
    x key Down
    x key "$letter"
    sleep 0.25
  done
  fail "no table was saved within the time of a game"
}

# The ten names and scores on disk, one "NAME=score" per line.
entries() {
  python3 - "$table" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert len(data) == 336, len(data)
for i in range(10):
    rec = data[16 + 32 * i: 48 + 32 * i]
    print(rec[:9].decode("ascii").rstrip() + "=" + str(struct.unpack("<i", rec[10:14])[0]))
PY
}

stop() {
  x windowclose "$wid" || kill "$pid"
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end when its window closed"
  wait "$pid" 2>/dev/null
  pid=""
}

# First start, first game: no table yet, so the high-score screen makes one, in the home folder.
start
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"
xprop -id "$wid" WM_CLASS | grep -q -F "\"$wm_class\"" ||
  fail "the window's class ($(xprop -id "$wid" WM_CLASS)) is not the desktop entry's $wm_class"
play_until_saved a ""
sleep 0.5
[ "$(stat -c %s "$table")" = 336 ] || fail "the table in the home folder is not 336 bytes"
[ "$(stat -c %a "$HOME/.local/share/pipewell")" = 700 ] || fail "the player's folder is not the player's alone"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "files were written where the game was started: $(ls -A "$work/elsewhere")"
# A humble table, as after many poor games, so the next game's score enters it.
python3 - "$table" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
for i in range(10):
    data[16 + 32 * i + 10: 16 + 32 * i + 14] = bytes(4)
open(sys.argv[1], "wb").write(data)
PY
humble=$(sum)
# Its second game ends with a name typed in.
play_until_saved a "$humble"
sleep 0.5
stop
entries | grep -q '^AAAAAAAAA=[1-9]' || { entries; fail "the first start's name is not in the table"; }

# Second start: the table is read back from the home folder, and the new name joins the old one.
before=$(sum)
start
play_until_saved b "$before"
sleep 0.5
# A screenshot goes beside the table too.
x key F12
for _ in $(seq 1 30); do [ -f "$HOME/.local/share/pipewell/pipewell-0001.png" ] && break; sleep 0.1; done
[ -f "$HOME/.local/share/pipewell/pipewell-0001.png" ] || fail "no screenshot in the player's folder"
stop
entries | grep -q '^AAAAAAAAA=[1-9]' || { entries; fail "the second start lost the first start's entry"; }
entries | grep -q '^BBBBBBBBB=[1-9]' || { entries; fail "the second start's name is not in the table"; }
[ -z "$(ls -A "$work/elsewhere")" ] || fail "files were written where the game was started: $(ls -A "$work/elsewhere")"
echo "home window test: passed; the table in \$HOME/.local/share/pipewell/:"
entries | sed 's/^/  /'
