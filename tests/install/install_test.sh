#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop and a player get: the file
# list, the validators' verdicts on the desktop entry and the metainfo, the manual pages read
# without warnings and naming the data folder (in a games layout too), the icons at their sizes,
# and the installed replay driver playing the title and a level start from an unrelated folder,
# with the data found in the installed share folder.
#
#   install_test.sh BUILD_DIR RUN_DIR       exit 0 passed, 1 failed, 77 skipped
set -u
export LC_ALL=C.UTF-8
build=$1
run_dir=$2
fail() { echo "FAIL: $*"; exit 1; }
for tool in desktop-file-validate appstreamcli man python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/pipewell-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
timeout 120 cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
echo "== installed files"
(cd "$prefix" && find . -type f | sort | sed 's|^\./||')

# The programs and the data where this build was configured to put them (games/ and
# share/games/pipewell/ in a games layout).
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
bindir=$(cached CMAKE_INSTALL_BINDIR)
datadir=$(cached PW_INSTALL_DATADIR)
case $datadir in /*) datadir=${datadir#"$(cached CMAKE_INSTALL_PREFIX)"/} ;; esac
want="$bindir/pipewell-replay share/applications/org.pipewell.pipewell.desktop
share/metainfo/org.pipewell.pipewell.metainfo.xml share/man/man6/pipewell.6 share/man/man6/pipewell-replay.6
share/doc/pipewell/LICENSE"
for f in screen.dax init_2.vor vorn2.vor scrback1.vor scrback2.vor scrback3.vor scrback4.vor screen.vor \
         sco_back.vor score.vor out.pcc item.bmp end.bmp number.bmp water.bmp font.bmp; do
  want="$want $datadir/$f"
done
[ -x "$build/run/pipewell" ] && want="$want $bindir/pipewell"
for f in $want; do [ -f "$prefix/$f" ] || fail "not installed: $f"; done
[ -x "$prefix/$bindir/pipewell-replay" ] || fail "pipewell-replay is not executable"
grep -q "MIT" "$prefix/share/doc/pipewell/LICENSE" && grep -q "the pipewell developers" "$prefix/share/doc/pipewell/LICENSE" ||
  fail "the licence does not name MIT and the pipewell developers"

echo "== desktop-file-validate"
out=$(timeout 30 desktop-file-validate "$prefix/share/applications/org.pipewell.pipewell.desktop" 2>&1) ||
  fail "desktop-file-validate: $out"
echo "${out:-(no remarks)}"
grep -qx "Categories=Game;LogicGame;" "$prefix/share/applications/org.pipewell.pipewell.desktop" ||
  fail "the desktop entry is not in Game;LogicGame;"
grep -qx "StartupWMClass=pipewell" "$prefix/share/applications/org.pipewell.pipewell.desktop" ||
  fail "the desktop entry does not name the window's class, pipewell"
echo "== appstreamcli validate --no-net --pedantic"
metainfo=$prefix/share/metainfo/org.pipewell.pipewell.metainfo.xml
timeout 60 appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli found fault with the metainfo"
# What a software centre filters on: the controls the game takes, and a content rating.
python3 - "$metainfo" <<'PY' || fail "the metainfo does not say what the game takes"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
controls = lambda tag: {c.text for c in root.findall(f"{tag}/control")}
assert "keyboard" in controls("recommends"), "keyboard is not recommended"
assert "gamepad" in controls("supports"), "the gamepad is not listed"
assert root.find("content_rating[@type='oars-1.1']") is not None, "no content rating"
PY

echo "== man --warnings -l"
# Each page renders without a warning, has its own NAME line and the usual sections, and names
# the data folder this build installs to.
data_folder=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
data_rel=$(sed -n 's/^PW_INSTALL_DATADIR:STRING=//p' "$build/CMakeCache.txt")
case $data_rel in /*) data_folder=$data_rel ;; *) data_folder=$data_folder/$data_rel ;; esac
for page in pipewell pipewell-replay; do
  MANWIDTH=80 timeout 30 man --warnings -l "$prefix/share/man/man6/$page.6" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man could not render $page.6"
  [ -s "$work/man.err" ] && { cat "$work/man.err"; fail "man warned on $page.6"; }
  for section in NAME SYNOPSIS OPTIONS FILES "EXIT STATUS" "SEE ALSO"; do
    grep -q "^$section" "$work/man.txt" || fail "$page.6 has no $section"
  done
  sed -n '/^NAME/,/^SYNOPSIS/p' "$work/man.txt" | grep -q "^ *$page - " || fail "$page.6 has no NAME line of its own"
  grep -q -F "$data_folder/" "$work/man.txt" || fail "$page.6 does not name the data folder $data_folder/"
  echo "$page.6: $(wc -l <"$work/man.txt") lines, no warnings"
done
grep -q "^KEYS" <(MANWIDTH=80 man -l "$prefix/share/man/man6/pipewell.6" 2>/dev/null) || fail "pipewell.6 has no KEYS"
# A packager's games layout: the pages follow the data folder chosen.
timeout 120 cmake -S "$(dirname "$0")/../.." -B "$work/games" -DBUILD_TESTING=OFF -DPW_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DPW_INSTALL_DATADIR=share/games/pipewell >"$work/games.log" 2>&1 ||
  { tail -20 "$work/games.log"; fail "the games layout does not configure"; }
for page in pipewell pipewell-replay; do
  grep -q -x -F ".I /usr/share/games/pipewell/" "$work/games/data/$page.6" ||
    fail "in the games layout $page.6 does not name /usr/share/games/pipewell/"
done

echo "== icons"
python3 - "$prefix/share/icons/hicolor" <<'PY' || fail "the icons are not right"
import struct, sys
root = sys.argv[1]
for n in (16, 22, 24, 32, 48, 64, 128, 256):
    path = f"{root}/{n}x{n}/apps/pipewell.png"
    with open(path, "rb") as f:
        head = f.read(26)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    w, h = struct.unpack(">II", head[16:24])
    assert (w, h) == (n, n) and head[25] == 6, f"{path}: {w}x{h} colour type {head[25]}"
    try:
        from PIL import Image
    except ImportError:
        continue
    # A plate with rounded corners: see-through in the corner, solid in the middle, and not one
    # flat colour (the pieces are on it).
    im = Image.open(path).convert("RGBA")
    assert im.getpixel((0, 0))[3] == 0, f"{path}: the corner is not see-through"
    assert im.getpixel((n // 2, n // 2))[3] == 255, f"{path}: the middle is not solid"
    assert len(set(im.getdata())) > 8, f"{path}: hardly any colours"
print("8 sizes, RGBA, 16 to 256")
PY

# The installed driver, from a folder that holds nothing of the game's: the title, a key at the
# intermission, a picture of the level under way. It must match the same run in the build tree.
script='at 100 tap enter
at 235 shot level.png
at 240 quit'
mkdir -p "$work/elsewhere" "$work/tree"
printf '%s\n' "$script" >"$work/elsewhere/demo.txt"
printf '%s\n' "$script" >"$work/tree/demo.txt"
cp "$run_dir"/*.vor "$run_dir"/*.bmp "$run_dir"/*.pcc "$run_dir"/*.dax "$work/tree/"
(cd "$work/elsewhere" && timeout 120 "$prefix/$bindir/pipewell-replay" --time 1000 demo.txt >out.txt 2>err.txt)
status=$?
[ "$status" = 1 ] || { cat "$work/elsewhere/out.txt" "$work/elsewhere/err.txt"; fail "installed run: status $status, not 1"; }
grep -q "There is not" "$work/elsewhere/out.txt" && fail "the installed run did not find its data"
[ -f "$work/elsewhere/level.png" ] || fail "no screenshot from the installed run"
(cd "$work/tree" && timeout 120 "$run_dir/pipewell-replay" --time 1000 demo.txt >/dev/null 2>&1)
cmp -s "$work/elsewhere/level.png" "$work/tree/level.png" ||
  fail "the installed run shows another picture than the build tree's"
left=$(cd "$work/elsewhere" && ls | grep -v -x -e demo.txt -e out.txt -e err.txt -e level.png)
[ -z "$left" ] || fail "the installed run left files in its folder: $left"
echo "== the installed pipewell-replay played from an unrelated folder with the installed data"
echo "install test: passed"
