#!/usr/bin/env python3
"""What each layer's code can include, asked of the compiler: an include from a file of one
layer, preprocessed with that very file's command from the build's compile_commands.json. A
folder a layer may not see is not found at all, so a wrong include does not compile.

usage: sees_test.py BUILD_DIR SRC_DIR
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

# (a file of the layer whose command is used, the include, whether it compiles)
CASES = [
    # the game sees pc/ and its own folders, nothing above
    ("well/board.cpp", "pc/pc.hpp", True),
    ("well/board.cpp", "gfx/palette.hpp", True),
    ("well/board.cpp", "host/keymap.hpp", False),
    ("well/board.cpp", "app/settings.hpp", False),
    ("scores/scorefile.cpp", "host/headless/headless_host.hpp", False),
    ("scores/scorefile.cpp", "os/files.hpp", False),
    # the operating system's layer sees nothing above it
    ("os/posix/files.cpp", "os/files.hpp", True),
    ("os/posix/files.cpp", "pc/pc.hpp", False),
    ("os/posix/files.cpp", "host/frame.hpp", False),
    ("os/posix/files.cpp", "well/well.hpp", False),
    # the machine sees nothing above it
    ("pc/video.cpp", "pc/paths.hpp", True),
    ("pc/video.cpp", "os/files.hpp", True),
    ("pc/video.cpp", "well/well.hpp", False),
    ("pc/video.cpp", "host/frame.hpp", False),
    ("pc/video.cpp", "app/launch.hpp", False),
    # common host code sees pc/ and itself, no host's folder, never the game
    ("host/frame.cpp", "host/geometry.hpp", True),
    ("host/frame.cpp", "host/options/menu.hpp", True),
    ("host/frame.cpp", "pc/pc.hpp", True),
    ("host/frame.cpp", "os/files.hpp", True),
    ("host/frame.cpp", "host/headless/headless_host.hpp", False),
    ("host/frame.cpp", "host/sdl/window_host.hpp", False),
    ("host/frame.cpp", "game/game.hpp", False),
    ("host/frame.cpp", "app/launch.hpp", False),
    # a host sees its own folder and the common code, never another host, the game or app/
    ("host/headless/headless_host.cpp", "host/headless/headless_host.hpp", True),
    ("host/headless/headless_host.cpp", "host/frame.hpp", True),
    ("host/headless/headless_host.cpp", "host/sdl/window_host.hpp", False),
    ("host/headless/headless_host.cpp", "well/well.hpp", False),
    ("host/headless/headless_host.cpp", "app/replay.hpp", False),
    ("host/sdl/window_loop.cpp", "host/sdl/window_host.hpp", True),
    ("host/sdl/window_loop.cpp", "game/game.hpp", False),
    ("host/sdl/window_loop.cpp", "app/settings.hpp", False),
    ("host/sdl/window_loop.cpp", "host/headless/headless_host.hpp", False),
    # the entry points see what they build on
    ("app/replay.cpp", "host/headless/headless_host.hpp", True),
    ("app/replay.cpp", "app/replay.hpp", True),
]


def command_for(entries, src, rel):
    """The compiler's words for src/REL, without its source and output."""
    path = os.path.realpath(os.path.join(src, rel))
    for e in entries:
        if os.path.realpath(os.path.join(e["directory"], e["file"])) == path:
            words = e["arguments"] if "arguments" in e else shlex.split(e["command"])
            out, skip = [], False
            for w in words:
                if skip:
                    skip = False
                elif w in ("-o", "-c", "-MF", "-MT", "-MQ"):
                    skip = w != "-c"
                elif w in ("-MD", "-MMD") or os.path.realpath(os.path.join(e["directory"], w)) == path:
                    pass
                else:
                    out.append(w)
            return out, e["directory"]
    return None, None


def main():
    build, src = sys.argv[1], sys.argv[2]
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        def run(i_case):
            i, (rel, include, compiles) = i_case
            words, directory = command_for(entries, src, rel)
            if words is None:
                return None  # a host not built here (no SDL, say)
            probe = os.path.join(scratch, f"probe{i}.cpp")
            with open(probe, "w") as f:
                f.write(f'#include "{include}"\n')
            r = subprocess.run(words + ["-E", "-o", os.devnull, probe], cwd=directory,
                               capture_output=True, text=True)
            if (r.returncode == 0) != compiles:
                said = r.stderr.strip().splitlines()[:1]
                return (f'{rel}: #include "{include}" '
                        f'{"does not compile" if compiles else "compiles"}; it should'
                        f'{"" if compiles else " not"}' + (f" ({said[0]})" if said else ""))
            return ""
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            results = list(pool.map(run, enumerate(CASES)))
    checked = [r for r in results if r is not None]
    failures = [r for r in checked if r]
    for f in failures:
        print(f)
    if not checked:
        print("no file of the cases is in compile_commands.json")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
