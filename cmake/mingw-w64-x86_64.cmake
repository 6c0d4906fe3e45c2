# Building for 64-bit Windows from Linux with Debian's mingw-w64 cross compiler (the posix thread
# model, for std::thread). PW_WIN_PREFIX names the folder holding SDL2, libpng and GoogleTest
# built for Windows (tools/windows-deps.sh makes it); zlib comes from the compiler's own root.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_pw_triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_pw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_pw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_pw_triple}-windres)
set(CMAKE_AR ${_pw_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_pw_triple}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${_pw_triple})
if(DEFINED ENV{PW_WIN_PREFIX} AND NOT PW_WIN_PREFIX)
  set(PW_WIN_PREFIX $ENV{PW_WIN_PREFIX})
endif()
if(PW_WIN_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${PW_WIN_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${PW_WIN_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib linked in as well (libpng needs it), never its DLL.
set(ZLIB_LIBRARY /usr/${_pw_triple}/lib/libz.a CACHE FILEPATH "zlib for Windows, linked in")
set(ZLIB_INCLUDE_DIR /usr/${_pw_triple}/include CACHE PATH "")

# The compiler's own runtime linked in, so the programs need no DLL but SDL2's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# What the build runs (the data files' generator) and the tests run the programs through wine
# (64-bit programs only), in a prefix of the build folder's own.
# SDL2.dll is found in the prefix (wine reads Z: as the root of this machine's own disk).
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPATH=Z:${PW_WIN_PREFIX}/bin
  ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
