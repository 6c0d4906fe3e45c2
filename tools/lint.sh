#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy, then cppcheck's warning, performance and portability
# checks, on every source of src/ as the build compiles it (BUILD_DIR/compile_commands.json).
# Both find nothing today: anything they say fails the run.
#
#   tools/lint.sh BUILD_DIR [JOBS]         exit 0 clean, 1 findings
set -uo pipefail
build=$1
jobs=${2:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/pipewell-lint-XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0

# The sources of src/ alone, as the build compiles them.
python3 - "$build/compile_commands.json" "$here/src/" "$work/compile_commands.json" <<'PY'
import json, os, sys
entries, src, out = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3]
mine = [e for e in entries if os.path.realpath(os.path.join(e["directory"], e["file"])).startswith(src)]
json.dump(mine, open(out, "w"))
print(f"{len(mine)} sources of src/")
PY

echo "== clang-tidy ($(clang-tidy --version | sed -n 's/.*version //p' | head -1))"
run-clang-tidy -p "$work" -j "$jobs" -quiet >"$work/tidy.log" 2>&1
sed 's/\x1b\[[0-9;]*m//g' "$work/tidy.log" | grep -E '(warning|error):' | sort -u >"$work/tidy.txt"
if [ -s "$work/tidy.txt" ]; then cat "$work/tidy.txt"; status=1; else echo "no findings"; fi

echo "== cppcheck ($(cppcheck --version))"
cppcheck --project="$work/compile_commands.json" --enable=warning,performance,portability --std=c++20 \
  --inline-suppr --error-exitcode=1 -q -j "$jobs" 2>"$work/cppcheck.txt"
c=$?
if [ -s "$work/cppcheck.txt" ] || [ "$c" != 0 ]; then cat "$work/cppcheck.txt"; status=1; else echo "no findings"; fi
exit $status
