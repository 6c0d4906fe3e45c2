#!/usr/bin/env bash
# `make run`'s build on a machine without GoogleTest and Google Benchmark (hidden from CMake
# here): a configure that stopped half-way is run again rather than trusted, and the game, the
# replay driver and the data files build, and nothing else. It is built as a distribution builds,
# with dpkg-buildflags' flags exported: CPPFLAGS reach the compiler too, and nothing warns. Then
# `make install` under another PREFIX configures again, so the pages name the new folders.
#
#   game_build_test.sh SOURCE_DIR        exit 0 passed, 1 failed
set -u
src=$1
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d /tmp/pipewell-gamebuild-XXXXXX)
trap 'rm -rf "$work"' EXIT
build=$work/build
hidden="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
if command -v dpkg-buildflags >/dev/null 2>&1; then
  eval "$(dpkg-buildflags --export=sh)"
else
  export CPPFLAGS="-D_FORTIFY_SOURCE=2" CXXFLAGS="-O2"
fi

# A configure that fails (the window library hidden too) leaves a cache and no build files.
timeout 120 cmake -S "$src" -B "$build" $hidden -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON >"$work/first.log" 2>&1 &&
  fail "the configure without the window library should have failed"
[ -f "$build/CMakeCache.txt" ] || fail "the failed configure left no cache (the case to test is gone)"

timeout 800 make -C "$src" --no-print-directory build-game BUILD="$build" JOBS=4 \
  CMAKE_FLAGS="$hidden -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=OFF" >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; fail "make build-game failed"; }
for f in pipewell pipewell-replay screen.dax font.bmp icons/hicolor/256x256/apps/pipewell.png; do
  [ -e "$build/run/$f" ] || fail "not built: run/$f"
done
built=$(find "$build" -type f -perm -u+x \( -name 'test_*' -o -name '*_bench' -o -name 'pipewell-soak' \
  -o -name 'pipewell-latency' \) | head -5)
[ -z "$built" ] || fail "test programs were built: $built"
grep -q '^BUILD_TESTING:BOOL=OFF' "$build/CMakeCache.txt" || fail "a new folder for the game alone has its tests on"
# The plain CMake route, tests on by default: without GoogleTest it still configures, and says so.
timeout 120 cmake -S "$src" -B "$work/plain" $hidden >"$work/plain.log" 2>&1 ||
  { tail -20 "$work/plain.log"; fail "the plain configure failed without the test stack"; }
grep -q "GoogleTest not found" "$work/plain.log" || fail "the plain configure did not say the tests are left out"
grep -q "Google Benchmark not found" "$work/plain.log" || fail "the plain configure did not say the benchmarks are left out"
grep -q 'warning:' "$work/build.log" && { grep -A3 'warning:' "$work/build.log"; fail "the build warns with the distribution's flags"; }
python3 - "$build/compile_commands.json" "$CPPFLAGS" <<'PY' || fail "CPPFLAGS did not reach every compile"
import json, sys
want = sys.argv[2].split()
for e in json.load(open(sys.argv[1])):
    words = e["command"].split()
    missing = [w for w in want if w not in words]
    assert not missing, f"{e['file']}: {missing} not given to the compiler"
PY

# Installed under another prefix than the first configure's: the pages name that prefix's folder.
timeout 800 make -C "$src" --no-print-directory install BUILD="$build" JOBS=4 PREFIX=/usr DESTDIR="$work/stage" \
  >"$work/install.log" 2>&1 || { tail -40 "$work/install.log"; fail "make install PREFIX=/usr failed"; }
page=$work/stage/usr/share/man/man6/pipewell.6
[ -f "$page" ] || fail "make install PREFIX=/usr did not install under /usr"
grep -q -F "/usr/share/pipewell/" "$page" && ! grep -q "/usr/local" "$page" ||
  fail "after PREFIX=/usr the page names $(grep -o '/usr[a-z/]*pipewell/' "$page" | head -1)"
echo "game build test: passed ($(grep -c 'Building CXX' "$work/build.log") units compiled)"
