#!/usr/bin/env bash
# Runs a test program in an X server of its own, one that names its own display (so that other
# servers starting at the same moment, from this machine's other test runs too, never take it).
#
#   in_own_x.sh PROGRAM [ARGS...]     the program's status; 77 when there is no Xvfb
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../app/window_common.sh"
need_tools Xvfb openbox xprop
own_x_server 1024x768
# Built with the sanitizers, the leak checker is told what the system libraries under SDL leave,
# and the software GL driver is kept loaded to the end (unloaded early, what it still holds would
# be reported from a library no longer there), as for the window program's own test.
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
if ldd "$1" 2>/dev/null | grep -q libasan; then
  for d in /usr/lib/*/dri/swrast_dri.so; do
    [ -f "$d" ] || continue
    export LD_PRELOAD=$d ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    break
  done
fi
"$@"
