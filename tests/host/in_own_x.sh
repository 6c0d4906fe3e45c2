#!/usr/bin/env bash
# Runs a test program in an X server of its own, one that names its own display (so that other
# servers starting at the same moment, from this machine's other test runs too, never take it).
#
#   in_own_x.sh PROGRAM [ARGS...]     the program's status; 77 when there is no Xvfb
. "$(dirname "$0")/../app/window_common.sh"
need_tools Xvfb openbox xprop
own_x_server 1024x768
"$@"
