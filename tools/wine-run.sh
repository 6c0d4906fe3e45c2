#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of the build's own, made on first use. Wine's
# server is started first, detached, with its streams on /dev/null: a server started by a run
# whose output is captured would hold that run's pipes open after it ends (every such run would
# wait seconds for it). It stays a while after the last program, so that a test run pays for
# one start only; `wine-run.sh PREFIX --stop` ends it.
# usage: tools/wine-run.sh WINEPREFIX PROGRAM [ARGS...] | WINEPREFIX --stop
set -eu
prefix=${1:?usage: wine-run.sh WINEPREFIX PROGRAM [ARGS...]}
shift
mkdir -p "$prefix"
export WINEPREFIX
WINEPREFIX=$(cd "$prefix" && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
# No prompts for the .NET and HTML runtimes when the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || wine=wine
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$server" ] || server=wineserver
if [ "${1:-}" = --stop ]; then
  "$server" -k 2>/dev/null || true
  exit 0
fi
# What is started here never holds the lock's descriptor (9>&-), or the next run would wait
# for the server to end.
(
  flock 9
  if [ ! -f "$WINEPREFIX/.pw-ready" ]; then
    "$wine" wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
    "$server" -w </dev/null >/dev/null 2>&1 9>&- || true
    : >"$WINEPREFIX/.pw-ready"
  fi
  if ! "$server" -k0 2>/dev/null; then
    setsid "$server" -p${PW_WINE_LINGER:-30} </dev/null >/dev/null 2>&1 9>&- &
    setsid "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX/.pw-lock"
[ $# -gt 0 ] || exit 0
exec "$wine" "$@"
