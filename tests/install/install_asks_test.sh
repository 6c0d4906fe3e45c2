#!/usr/bin/env bash
# `make install` as root (or under fakeroot) with a package missing: it names the package and
# stops, and never runs apt-get or sudo, nor starts a build.
#
#   install_asks_test.sh SOURCE_DIR        exit 0 passed, 1 failed
set -u
src=$1
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d /tmp/pipewell-asks-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A PATH where the user is root, libsdl2-dev is missing, and apt-get and sudo leave a mark.
mkdir "$work/bin"
for tool in bash sh env make grep cat sed; do
  p=$(command -v "$tool") && ln -s "$p" "$work/bin/$tool"
done
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
printf '#!/bin/sh\nfor a; do [ "$a" = libsdl2-dev ] && exit 1; done\necho "install ok installed"\n' >"$work/bin/dpkg-query"
for tool in apt-get sudo cmake; do
  printf '#!/bin/sh\necho "$0 $*" >>%s/ran\n' "$work" >"$work/bin/$tool"
done
chmod +x "$work"/bin/*
timeout 60 env PATH="$work/bin" make -C "$src" --no-print-directory install BUILD="$work/build" PREFIX="$work/prefix" \
  >"$work/out.txt" 2>&1 && { cat "$work/out.txt"; fail "make install went on with libsdl2-dev missing"; }
[ -f "$work/ran" ] && { cat "$work/out.txt"; fail "make install ran: $(cat "$work/ran")"; }
grep -q "apt-get install libsdl2-dev" "$work/out.txt" || { cat "$work/out.txt"; fail "the message does not say what to install"; }
[ -e "$work/build" ] && fail "a build was started"
echo "install asks: passed"; cat "$work/out.txt"
