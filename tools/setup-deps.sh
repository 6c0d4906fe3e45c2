#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any is missing. Where there is
# no apt (another system), it checks for the tools and libraries instead and names what is missing.
# With --check it installs nothing and names what is missing (`make install` asks so).
# usage: tools/setup-deps.sh [run|test|fuzz|web|package|lint] [--check]
set -eu
what=${1:-test}
check_only=${2:-}

# Without dpkg and apt-get: look for the tools and libraries the game builds with, by their own
# names, and stop with the list when one is missing. The test tools are looked for by CMake.
if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  missing=""
  for tool in cmake make pkg-config; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
  done
  command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 || command -v clang++ >/dev/null 2>&1 ||
    missing="$missing c++-compiler(C++20)"
  if command -v pkg-config >/dev/null 2>&1; then
    for lib in sdl2 libpng; do
      pkg-config --exists "$lib" || missing="$missing $lib"
    done
  else
    missing="$missing sdl2 libpng"
  fi
  if [ -n "$missing" ]; then
    echo "pipewell: this system has no apt; please install these with its own package manager:$missing"
    echo "pipewell: (the development packages: headers and pkg-config files for sdl2 and libpng)"
    exit 1
  fi
  exit 0
fi

pkgs="cmake make g++ pkg-config libsdl2-dev libpng-dev"
case "$what" in
  test) pkgs="$pkgs libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool libxtst-dev xauth imagemagick python3-pil openbox desktop-file-utils appstream man-db strace emscripten node-acorn chromium chromium-driver python3-selenium" ;;
  web) pkgs="$pkgs emscripten node-acorn python3" ;;
  fuzz) pkgs="$pkgs clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev" ;;
  package) pkgs="$pkgs dpkg-dev debhelper lintian fakeroot libgtest-dev libgmock-dev python3" ;;
  lint) pkgs="$pkgs clang-tidy cppcheck python3" ;;
  run) ;;
esac
# For the tests, a second X window (xmessage) that takes the focus.
if [ "$what" = test ]; then pkgs="$pkgs x11-utils"; fi
# The page's audit runs Lighthouse on Node.js: Debian's nodejs and npm where there is no npm yet
# (a Node.js of another packaging that brings its own npm is used as it is).
if [ "$what" = test ] && ! command -v npm >/dev/null 2>&1; then pkgs="$pkgs nodejs npm"; fi
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
tell_missing() {
  echo "pipewell: some packages are missing. Install them with:"
  echo "  sudo apt-get install$missing"
  exit 1
}
if [ -n "$missing" ]; then
  [ "$check_only" = --check ] && tell_missing
  echo "pipewell: installing:$missing"
  if [ "$(id -u)" = 0 ]; then
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
  else
    tell_missing
  fi
fi

# Lighthouse for the page's audit, at the version tools/lighthouse/package-lock.json pins, from
# the npm registry into tools/lighthouse/node_modules (the audit says so when it is not there).
if [ "$what" = test ] && [ "$check_only" != --check ]; then
  audit="$(cd "$(dirname "$0")" && pwd)/lighthouse"
  want=$(sed -n 's/^ *"lighthouse": "\(.*\)"$/\1/p' "$audit/package.json")
  if ! grep -qs "\"version\": \"$want\"" "$audit/node_modules/lighthouse/package.json"; then
    echo "pipewell: installing Lighthouse $want for the page's audit (npm ci in tools/lighthouse)"
    (cd "$audit" && npm ci --no-audit --no-fund --loglevel=error) ||
      echo "pipewell: Lighthouse could not be installed; the page's audit will fail until it is"
  fi
fi
exit 0
