#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing.
# usage: tools/setup-deps.sh [run|test|fuzz|web]
set -eu
what=${1:-test}
pkgs="cmake make g++ pkg-config libsdl2-dev libpng-dev"
case "$what" in
  test) pkgs="$pkgs libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool xauth imagemagick python3-pil openbox desktop-file-utils appstream man-db emscripten node-acorn chromium chromium-driver python3-selenium" ;;
  web) pkgs="$pkgs emscripten node-acorn python3" ;;
  fuzz) pkgs="$pkgs clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev" ;;
  run) ;;
esac
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "pipewell: installing:$missing"
if [ "$(id -u)" = 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
else
  echo "pipewell: some packages are missing. Install them with:"
  echo "  sudo apt-get install$missing"
  exit 1
fi
