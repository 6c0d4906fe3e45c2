#!/usr/bin/env bash
# `make run`'s build on a machine without GoogleTest and Google Benchmark (hidden from CMake
# here): a configure that stopped half-way is run again rather than trusted, and the game, the
# replay driver and the data files build, and nothing else.
#
#   game_build_test.sh SOURCE_DIR        exit 0 passed, 1 failed
set -u
src=$1
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d /tmp/pipewell-gamebuild-XXXXXX)
trap 'rm -rf "$work"' EXIT
build=$work/build
hidden="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"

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
echo "game build test: passed ($(grep -c 'Building CXX' "$work/build.log") units compiled)"
