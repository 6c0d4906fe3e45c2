#!/bin/sh
# The same sources build the same site: the program is linked and packed again (its data files
# with it) and every file of the site, the service worker's cache name in it and the .gz beside
# each, must come out as the first build wrote them.
#   rebuild_same.sh SOURCE NATIVE_BUILD WEB_BUILD
set -eu
src=$1 native=$2 web=$3
first=$(mktemp -d "${TMPDIR:-/tmp}/pipewell-site-XXXXXX")
trap 'rm -rf "$first"' EXIT
cp -a "$web/site/." "$first/"
rm -f "$web/site/pipewell.js" "$web/site/pipewell.data"
make -C "$src" --no-print-directory web BUILD="$native" WEB_BUILD="$web" JOBS=4 >"$first.log" 2>&1 ||
  { cat "$first.log"; rm -f "$first.log"; exit 1; }
rm -f "$first.log"
if ! diff -rq "$first" "$web/site"; then
  diff "$first/sw.js" "$web/site/sw.js" || true
  echo "FAIL: building the same sources again wrote other files"
  exit 1
fi
echo "ok: the same sources wrote the same site again (cache $(sed -n "s/^var CACHE = '\(.*\)';/\1/p" "$web/site/sw.js"))"
