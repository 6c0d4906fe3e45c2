# Which folders of src/ each layer's code can see, made so by the compiler: a layer's sources
# include by folder ("pc/pc.hpp"), and src/ itself is on no library's include path. Each layer
# gets a view in the build tree (build/layers/NAME/) holding a link to each folder it offers,
# given to its library as a public include folder; its users see it through what they link:
#   os/                              sees nothing above it
#   pc/                              os/ (privately: the game does not see it through pc/)
#   game/ well/ gfx/ platform/ scores/   pc/ only
#   host/ (common code)              pc/, os/; not headless/, sdl/, web/
#   host/headless/, host/sdl/, host/web/ the common host code beneath them, never the game
#   app/                             everything
# tests/layers/check_includes.cmake reads the same rules on the sources themselves, for the
# includes a compiler finds beside the including file.
set(PW_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

# pw_layer_view(<target> <view> <folder>...): a view named <view> offering each folder of src/
# named (host/sdl offers only that folder of host/), public to <target> and whatever links it.
function(pw_layer_view target view)
  set(_root ${PW_LAYERS_DIR}/${view})
  file(REMOVE_RECURSE ${_root})
  foreach(_folder IN LISTS ARGN)
    get_filename_component(_parent ${_root}/${_folder} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${_folder} ${_root}/${_folder} SYMBOLIC)
  endforeach()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${_root})
  else()
    target_include_directories(${target} PUBLIC ${_root})
  endif()
endfunction()

# The common host code's view: every file and folder of host/ but the hosts' own folders. A new
# file there is seen at the next build (the folder is watched).
function(pw_host_common_view target)
  file(GLOB _entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/src
    ${CMAKE_SOURCE_DIR}/src/host/*)
  list(FILTER _entries EXCLUDE REGEX "^host/(headless|sdl|web|CMakeLists\\.txt)$")
  pw_layer_view(${target} host ${_entries})
endfunction()
