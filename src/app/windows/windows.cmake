# The Windows programs: pipewell.exe a window program (no console opens with it), with its icon,
# version and manifest; pipewell-replay.exe a console program with its version; and the zip a
# player unpacks and plays from.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_win ${CMAKE_CURRENT_SOURCE_DIR}/windows)
set(PW_ICO ${CMAKE_CURRENT_BINARY_DIR}/pipewell.ico CACHE INTERNAL "The programs' icon, for the zip too")
set(PW_MANIFEST ${_win}/pipewell.manifest)
set(_ico_sizes 16 24 32 48 64 128 256)
set(_ico_png "")
foreach(_s ${_ico_sizes})
  list(APPEND _ico_png ${PW_RUN_DIR}/icons/hicolor/${_s}x${_s}/apps/pipewell.png)
endforeach()
add_custom_command(OUTPUT ${PW_ICO}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_ico.py ${PW_ICO} ${_ico_png}
  DEPENDS ${_ico_png} ${CMAKE_SOURCE_DIR}/tools/make_ico.py pw_assets
  COMMENT "Packing the icons into pipewell.ico" VERBATIM)
add_custom_target(pw_windows_icon DEPENDS ${PW_ICO})

foreach(_prog pipewell pipewell-replay)
  if(NOT TARGET ${_prog})
    continue()
  endif()
  set(PW_PROGRAM ${_prog})
  if(_prog STREQUAL pipewell)
    set(PW_DESCRIPTION "pipewell")
  else()
    set(PW_DESCRIPTION "pipewell, replayed from a script")
  endif()
  set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${_prog}.rc)
  configure_file(${_win}/pipewell.rc.in ${_rc} @ONLY)
  target_sources(${_prog} PRIVATE ${_rc})
  set_source_files_properties(${_rc} PROPERTIES OBJECT_DEPENDS "${PW_ICO};${PW_MANIFEST}")
  add_dependencies(${_prog} pw_windows_icon)
endforeach()
if(TARGET pipewell)
  set_target_properties(pipewell PROPERTIES WIN32_EXECUTABLE ON)
endif()

# SDL2.dll beside the programs, so they start from the build's run folder too.
find_file(PW_SDL2_DLL SDL2.dll PATH_SUFFIXES bin REQUIRED)
file(COPY ${PW_SDL2_DLL} DESTINATION ${PW_RUN_DIR})

