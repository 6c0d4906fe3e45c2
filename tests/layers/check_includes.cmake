# Which layer may include which: the hosts never see the game, the machine sees neither, and the
# player's settings and command line speak only the hosts' shared words, never a window library.
# Run as `cmake -DSRC=<src folder> -P check_includes.cmake`; every include that breaks a rule is named.
# Each rule: files (a folder/ takes everything below it), then the includes they may not have.
set(_rules
  "host/|game/|well/|gfx/|platform/|scores/|app/"
  "pc/|game/|well/|gfx/|platform/|scores/|app/|host/"
  "os/|pc/|game/|well/|gfx/|platform/|scores/|app/|host/"
  "app/settings.|host/sdl/|host/web/|SDL"
  "app/command_line.|host/sdl/|host/web/|SDL"
  "app/launch.|host/sdl/|host/web/|SDL")
set(_bad "")
foreach(_rule IN LISTS _rules)
  string(REPLACE "|" ";" _parts "${_rule}")
  list(POP_FRONT _parts _where)
  list(JOIN _parts "|" _forbidden)
  if(_where MATCHES "/$")
    file(GLOB_RECURSE _files "${SRC}/${_where}*.hpp" "${SRC}/${_where}*.cpp")
  else()
    file(GLOB _files "${SRC}/${_where}hpp" "${SRC}/${_where}cpp")
  endif()
  foreach(_f IN LISTS _files)
    file(STRINGS "${_f}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${_forbidden})")
    foreach(_i IN LISTS _includes)
      file(RELATIVE_PATH _rel "${SRC}" "${_f}")
      string(STRIP "${_i}" _i)
      string(APPEND _bad "  ${_rel}: ${_i}\n")
    endforeach()
  endforeach()
endforeach()
if(_bad)
  message(FATAL_ERROR "includes across the layers:\n${_bad}")
endif()
