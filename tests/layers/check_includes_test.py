#!/usr/bin/env python3
"""The layers check on a small tree made here: each case one file with one include; the check
must name exactly the bad ones, with the files they reach made so that an include beside the
including file is found as the compiler would find it.

usage: check_includes_test.py CMAKE CHECK_SCRIPT
"""
import os
import subprocess
import sys
import tempfile

# (the including file, its include, whether the check must name it)
CASES = [
    ("well/a.cpp", '#include "host/keymap.hpp"', True),
    ("well/b.cpp", '#include "pc/pc.hpp"', False),
    ("game/a.cpp", '#include "os/files.hpp"', True),
    ("scores/a.cpp", '#include "app/settings.hpp"', True),
    ("pc/a.cpp", '#include "os/files.hpp"', False),
    ("pc/b.cpp", '#include "well/well.hpp"', True),
    ("pc/c.cpp", "#include <SDL.h>", True),
    ("os/a.cpp", '#include "pc/pc.hpp"', True),
    ("host/a.cpp", '#include "headless/x.hpp"', True),       # beside host/: host/headless/x.hpp
    ("host/b.cpp", '#include "options/m.hpp"', False),       # beside host/: host/options/m.hpp
    ("host/c.cpp", '#include "host/sdl/w.hpp"', True),
    ("host/options/a.cpp", '#include "../../app/launch.hpp"', True),
    ("host/d.cpp", "#include <emscripten.h>", True),
    ("host/headless/a.cpp", '#include "host/web/p.hpp"', True),
    ("host/headless/b.cpp", '#include "game/game.hpp"', True),
    ("host/sdl/a.cpp", "#include <SDL.h>", False),
    ("host/sdl/b.cpp", '#include "app/settings.hpp"', True),
    ("app/pipewell_main.cpp", '#include "host/sdl/w.hpp"', False),
    ("app/settings.cpp", '#include "host/sdl/w.hpp"', True),
    ("app/web_main.cpp", "#include <emscripten.h>", False),
]
# What the includes reach, so that the ones beside the including file exist.
REACHED = ["host/headless/x.hpp", "host/options/m.hpp", "app/launch.hpp", "host/sdl/w.hpp"]


def main():
    cmake, check = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as src:
        for rel, line in [(r, "#pragma once") for r in REACHED] + [(r, l) for r, l, _ in CASES]:
            os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
            with open(os.path.join(src, rel), "w") as f:
                f.write(line + "\n")
        r = subprocess.run([cmake, f"-DSRC={src}", "-P", check], capture_output=True, text=True)
    named = {line.strip().split(":")[0] for line in r.stderr.splitlines() if ": #include" in line}
    wrong = [f"{rel}: {line} {'not named' if bad else 'named'}"
             for rel, line, bad in CASES if (rel in named) != bad]
    if (r.returncode != 0) != any(bad for _, _, bad in CASES):
        wrong.append(f"the check ended with status {r.returncode}")
    for w in wrong:
        print(w)
    if wrong:
        print(r.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
