#!/usr/bin/env bash
# The set-up on a system without apt: with every tool and library there it goes on quietly; with
# one missing it names it and stops.
#
#   setup_without_apt_test.sh SETUP_SCRIPT     exit 0 passed, 1 failed
set -u
setup=$1
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d /tmp/pipewell-noapt-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A PATH holding the tools the set-up may use, and neither dpkg-query nor apt-get.
mkdir "$work/bin"
for tool in bash sh env cmake make pkg-config c++ g++ grep id; do
  p=$(command -v "$tool") && ln -s "$p" "$work/bin/$tool"
done
timeout 30 env PATH="$work/bin" bash "$setup" run >"$work/ok.txt" 2>&1 || { cat "$work/ok.txt"; fail "all there, yet the set-up stopped"; }

rm "$work/bin/pkg-config"
timeout 30 env PATH="$work/bin" bash "$setup" run >"$work/missing.txt" 2>&1 && fail "pkg-config missing, yet the set-up went on"
grep -q "no apt" "$work/missing.txt" && grep -q "pkg-config" "$work/missing.txt" ||
  { cat "$work/missing.txt"; fail "the message does not name pkg-config"; }

# A library pkg-config does not know is named too.
printf '#!/bin/sh\n[ "$2" = libpng ] && exit 1\nexec %s "$@"\n' "$(command -v pkg-config)" >"$work/bin/pkg-config"
chmod +x "$work/bin/pkg-config"
timeout 30 env PATH="$work/bin" bash "$setup" run >"$work/nolib.txt" 2>&1 && fail "libpng missing, yet the set-up went on"
grep -q "libpng" "$work/nolib.txt" || { cat "$work/nolib.txt"; fail "the message does not name libpng"; }
echo "set-up without apt: passed"; cat "$work/missing.txt"
