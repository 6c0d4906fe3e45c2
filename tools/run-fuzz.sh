#!/usr/bin/env bash
# Runs every fuzz target for SECONDS from a corpus seeded with files made in code (and the
# game's own data files, when a build has made them), then prints executions and findings.
# usage: tools/run-fuzz.sh BUILD_DIR [SECONDS]
#   FUZZ_RUNS=N      a deep run instead: N inputs per target, however long it takes
#   FUZZ_MAX_LEN=N   the longest input tried (default 70000: past the largest body a picture may
#                    have, 65,535 bytes, with its header and palette block)
#   FUZZ_TEXT_LEN=N  the same for the settings, the script and the command line (default 2048)
set -u
build=${1:?usage: tools/run-fuzz.sh BUILD_DIR [SECONDS]}
secs=${2:-20}
runs=${FUZZ_RUNS:-}
max_len=${FUZZ_MAX_LEN:-70000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd) || exit 2
fuzzdir=$build/fuzz
work=$build/fuzz-work
mkdir -p "$work"

targets=$(ls "$fuzzdir"/fuzz_* 2>/dev/null | grep -v '\.' || true)
if [ -z "$targets" ]; then
  echo "run-fuzz: no fuzz targets in $fuzzdir (configure with -DPW_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++)"
  exit 2
fi

rm -rf "$work/seeds"
"$fuzzdir/pw_fuzz_seeds" "$work/seeds" || exit 2
# The score file: the default table the game writes, one cut short, and one with a foreign start.
score_file() {
  printf '\x01\x00\x01\x09\x02\x00\x03\x00\x06\x00\x00\x01\x10\x27\x00\x00'
  for _ in 1 2 3 4 5 6 7 8 9 10; do printf '         \x00\x10\x27\x00\x00\x00\x00               \x00'; done
}
mkdir -p "$work/seeds/fuzz_score"
score_file >"$work/seeds/fuzz_score/default.dat"
score_file | head -c 100 >"$work/seeds/fuzz_score/short.dat"
{ printf 'SCORE'; score_file | tail -c +6; } >"$work/seeds/fuzz_score/foreign.dat"
# The settings file as the game writes it and as a player might; words of a command line; a script.
mkdir -p "$work/seeds/fuzz_settings" "$work/seeds/fuzz_command_line" "$work/seeds/fuzz_script"
printf '# mine\r\n[window]\r\nfullscreen = on ; F11\r\nx=10\r\ny = -4\r\nwidth = 800\r\nheight = 600\r\nscale = nearest\r\n[input]\ntap_assist = on\n[keys]\nleft = a, b\nright = d\n[gamepad]\nup = x, lefty-\ndead_zone = 99999\n[colours]\nsky = blue\njunk\n' >"$work/seeds/fuzz_settings/player.ini"
printf '[window\nfullscreen = on\n[gamepad]\nleft =\n' >"$work/seeds/fuzz_settings/damaged.ini"
printf -- '--fullscreen\0--size\0640x480\0--scale\0nearest\0--no-aspect\0--data-dir\0/tmp' >"$work/seeds/fuzz_command_line/options"
printf -- '--size=1x99999\0--window\0--help' >"$work/seeds/fuzz_command_line/odd"
printf 'at 100 tap enter\nat 240 press left\nat 246 release left\nat 250 type abc\nat 300 shot a.png\n# note\nat 400 quit\n' >"$work/seeds/fuzz_script/game.txt"
# The game's data files, as the asset tool draws them, make realistic seeds too. They go in
# under names of their own, so that none takes the place of a seed made in code.
data_seed() { cp "$1" "$work/seeds/$2/data-$(basename "$1")"; }
for run in "$build/run" "$root/build/run"; do
  [ -d "$run" ] || continue
  for f in "$run"/*.vor "$run"/*.pcc; do [ -f "$f" ] && data_seed "$f" fuzz_pcx_screen && data_seed "$f" fuzz_pcx_record; done
  [ -f "$run/screen.dax" ] && data_seed "$run/screen.dax" fuzz_palette
  for f in "$run"/*.bmp; do [ -f "$f" ] && data_seed "$f" fuzz_bank; done
  break
done

if [ -n "$runs" ]; then
  limit=(-runs="$runs")
  echo "run-fuzz: $runs inputs per target, inputs up to $max_len bytes"
else
  limit=(-max_total_time="$secs")
  echo "run-fuzz: $secs s per target, inputs up to $max_len bytes (FUZZ_RUNS=N for a deep run)"
fi

pids=()
for t in $targets; do
  name=$(basename "$t")
  corpus=$work/corpus/$name
  findings=$work/findings/$name
  mkdir -p "$corpus" "$findings"
  # The seeds are ours: this run's replace those an earlier run left under the same names.
  cp "$work/seeds/$name"/* "$corpus"/ 2>/dev/null || true
  # What an earlier run found is run again first, as part of the corpus; this run's findings
  # start empty.
  for f in "$findings"/*; do [ -f "$f" ] && cp "$f" "$corpus/regress-$(basename "$f")"; done
  rm -rf "$findings" && mkdir -p "$findings"
  # A settings file, a script or a command line is a few hundred bytes: longer inputs only
  # slow the search down.
  len=$max_len
  case $name in fuzz_settings|fuzz_script|fuzz_command_line) len=${FUZZ_TEXT_LEN:-2048} ;; esac
  ( cd "$work" && "$t" "${limit[@]}" -max_len="$len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" >"$work/$name.log" 2>&1 ) &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

status=0
printf '%-18s %12s %10s %8s\n' target executions corpus findings
for t in $targets; do
  name=$(basename "$t")
  log=$work/$name.log
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  units=$(ls "$work/corpus/$name" | wc -l)
  found=$(ls "$work/findings/$name" | wc -l)
  printf '%-18s %12s %10s %8s\n' "$name" "${execs:-?}" "$units" "$found"
  if [ "$found" != 0 ] || [ -z "$execs" ]; then
    status=1
    echo "  see $log and $work/findings/$name/"
  fi
done
exit $status
