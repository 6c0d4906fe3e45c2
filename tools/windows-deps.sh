#!/usr/bin/env bash
# Everything the Windows build needs, from Debian's own packages: the mingw-w64 cross compiler,
# wine to run what it builds, zlib for Windows (binary), and SDL2, libpng and GoogleTest built for
# Windows from Debian's source packages into PREFIX. The sources come through a private apt
# configuration (PREFIX's work folder) that reads the machine's own sources as deb-src; the
# machine's apt setup is never changed. A prefix already built for the same Debian packages and
# recipe is kept: its stamp names them.
# usage: tools/windows-deps.sh BUILD_FOLDER      (prints the prefix's path on its last line)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: windows-deps.sh BUILD_FOLDER}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

pkgs="cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine wine64 libz-mingw-w64-dev dpkg-dev zip unzip xvfb xdotool x11-utils imagemagick openbox python3"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; elif sudo -n true 2>/dev/null; then sudo "$@"; else
  echo "pipewell: missing:$missing (sudo apt-get install$missing)" >&2; exit 1; fi; }
if [ -n "$missing" ]; then
  echo "pipewell: installing:$missing" >&2
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
fi

# The key: the compiler, zlib and the release, and this recipe. The source packages' versions
# follow the release's, so a new point release builds anew.
key=$( { cat /etc/debian_version; dpkg-query -W g++-mingw-w64-x86-64-posix libz-mingw-w64-dev; cat "$0"; } | sha256sum | cut -c1-12)
prefix=$build/win-prefix-$(tr -c 'A-Za-z0-9.\n' _ </etc/debian_version)-$key
if [ -f "$prefix/.built" ]; then echo "$prefix"; exit 0; fi

work=$build/win-deps-work
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d" "$work/src"

# The machine's own sources, each entry as deb-src as well, in a configuration of our own.
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed -e 's/^Types:.*/Types: deb-src/' "$f" && echo
  done
} >"$work/apt/sources.list.d/machine.sources"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$work/apt/sources.list"
else
  : >"$work/apt/sources.list"
fi
cat >"$work/apt/apt.conf" <<CONF
Dir::Etc::SourceList "$work/apt/sources.list";
Dir::Etc::SourceParts "$work/apt/sources.list.d";
Dir::State::Lists "$work/apt/lists";
Dir::Cache "$work/apt/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
APT::Sandbox::User "root";
CONF
export APT_CONFIG=$work/apt/apt.conf
echo "pipewell: fetching the source packages of SDL2, libpng and GoogleTest" >&2
apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
(cd "$work/src" && apt-get source --download-only -qq libsdl2 libpng1.6 googletest >&2)
unset APT_CONFIG
for dsc in "$work"/src/*.dsc; do
  (cd "$work/src" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null)
done
src_of() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n1; }

tc=$root/cmake/mingw-w64-x86_64.cmake
common=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DPW_WIN_PREFIX="$prefix" -Wno-dev)

echo "pipewell: building SDL2 for Windows" >&2
cmake -S "$(src_of libsdl2)" -B "$work/b-sdl" "${common[@]}" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF >"$work/sdl.log" 2>&1 ||
  { cat "$work/sdl.log" >&2; exit 1; }
cmake --build "$work/b-sdl" -j "$jobs" >>"$work/sdl.log" 2>&1 || { tail -50 "$work/sdl.log" >&2; exit 1; }
cmake --install "$work/b-sdl" >>"$work/sdl.log" 2>&1

echo "pipewell: building libpng for Windows" >&2
cmake -S "$(src_of libpng1.6)" -B "$work/b-png" "${common[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
  -DZLIB_ROOT=/usr/x86_64-w64-mingw32 >"$work/png.log" 2>&1 || { cat "$work/png.log" >&2; exit 1; }
cmake --build "$work/b-png" -j "$jobs" >>"$work/png.log" 2>&1 || { tail -50 "$work/png.log" >&2; exit 1; }
cmake --install "$work/b-png" >>"$work/png.log" 2>&1

echo "pipewell: building GoogleTest for Windows" >&2
cmake -S "$(src_of googletest)" -B "$work/b-gtest" "${common[@]}" \
  -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF >"$work/gtest.log" 2>&1 || { cat "$work/gtest.log" >&2; exit 1; }
cmake --build "$work/b-gtest" -j "$jobs" >>"$work/gtest.log" 2>&1 || { tail -50 "$work/gtest.log" >&2; exit 1; }
cmake --install "$work/b-gtest" >>"$work/gtest.log" 2>&1

# The licences shipped beside SDL2.dll.
mkdir -p "$prefix/licences"
cp "$(src_of libsdl2)/LICENSE.txt" "$prefix/licences/SDL2-LICENSE.txt"
cp "$(src_of libpng1.6)/LICENSE" "$prefix/licences/libpng-LICENSE.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/licences/zlib-LICENSE.txt"
{ cd "$work/src" && ls ./*.dsc; } >"$prefix/.built"
rm -rf "$work"
echo "$prefix"
