#!/usr/bin/env bash
# A distribution's package of the game, built as its builders build it: the sources copied to a
# scratch folder with the packaging in tools/package/debian/, dpkg-buildpackage with its own flags
# and the unit and program tests on, in the games layout (/usr/games, /usr/share/games/pipewell);
# then lintian on the result, which must find no error and no warning.
#
#   tools/package-check.sh [JOBS]          exit 0 clean, 1 a failure or lintian's findings
set -euo pipefail
jobs=${1:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
for tool in dpkg-buildpackage dh lintian fakeroot; do
  command -v "$tool" >/dev/null 2>&1 || { echo "package-check: $tool is not installed (make deps-package)"; exit 1; }
done
work=$(mktemp -d /tmp/pipewell-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -l "$here/tools/package/debian/changelog" -S Version)
tree=$work/pipewell-${version%-*}

# The sources as they stand (changes not yet committed too), without build folders.
mkdir "$tree"
(cd "$here" && git ls-files -co --exclude-standard -z | while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -x -C "$tree")
(cd "$work" && tar -caf "pipewell_${version%-*}.orig.tar.xz" "$(basename "$tree")")
cp -r "$here/tools/package/debian" "$tree/debian"

echo "== dpkg-buildpackage (games layout, tests on)"
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -j"$jobs" >"$work/build.log" 2>&1); then
  tail -60 "$work/build.log"
  echo "package-check: dpkg-buildpackage failed"
  exit 1
fi
grep -E '^[0-9]+% tests passed|tests passed, ' "$work/build.log" || true
if grep -n 'warning:' "$work/build.log"; then echo "package-check: the build warns"; exit 1; fi
deb=$(ls "$work"/pipewell_*.deb)
echo "== contents"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
for f in ./usr/games/pipewell ./usr/games/pipewell-replay ./usr/share/games/pipewell/screen.dax \
         ./usr/share/applications/org.pipewell.pipewell.desktop ./usr/share/man/man6/pipewell.6.gz; do
  grep -qxF "$f" "$work/contents.txt" || { echo "package-check: $f is not in the package"; exit 1; }
  echo "$f"
done
echo "== lintian"
lintian --fail-on error,warning --display-info "$work"/pipewell_*.changes | tee "$work/lintian.txt"
echo "package-check: lintian clean ($(grep -c '^[IP]:' "$work/lintian.txt" || true) remarks of information)"
