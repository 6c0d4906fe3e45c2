# Lays the page's own files beside the program in the site folder and writes the offline copy's
# service worker, its cache named for the contents of this build, with every file's SHA-256 for
# the worker to check what it fetches against. The same sources give the same files, byte for
# byte, and so the same cache name. Each file that compresses gets a .gz beside it (gzip -9 -n:
# no name, no time in it) for servers that send those as they are.
#   cmake -DSRC=... -DSITE=... -DICONS=... -P site.cmake
file(COPY ${SRC}/index.html ${SRC}/manifest.webmanifest DESTINATION ${SITE})
file(MAKE_DIRECTORY ${SITE}/icons)

# The packer emscripten lays the data files out with names its package with a random id, which
# only a cache of the package would look at: the data's own hash stands in for it, so that two
# builds of the same sources write the same pipewell.js.
file(READ ${SITE}/pipewell.js _js)
file(SHA256 ${SITE}/pipewell.data _data)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*$" "\\1-\\2-\\3-\\4-\\5" _uuid ${_data})
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${_uuid}\"" _fixed "${_js}")
if(NOT _fixed STREQUAL _js)
  file(WRITE ${SITE}/pipewell.js "${_fixed}")
endif()

set(_files index.html manifest.webmanifest pipewell.js pipewell.wasm pipewell.data)
foreach(_size 32 64 128 256)
  set(_icon ${ICONS}/${_size}x${_size}/apps/pipewell.png)
  if(NOT EXISTS ${_icon})
    message(FATAL_ERROR "the icon ${_icon} is missing (assetgen --icons draws it)")
  endif()
  configure_file(${_icon} ${SITE}/icons/pipewell-${_size}.png COPYONLY)
  list(APPEND _files icons/pipewell-${_size}.png)
endforeach()
foreach(_size 192 512)
  set(_icon ${ICONS}/maskable/pipewell-maskable-${_size}.png)
  if(NOT EXISTS ${_icon})
    message(FATAL_ERROR "the icon ${_icon} is missing (assetgen --maskable draws it)")
  endif()
  configure_file(${_icon} ${SITE}/icons/pipewell-maskable-${_size}.png COPYONLY)
  list(APPEND _files icons/pipewell-maskable-${_size}.png)
endforeach()

set(_hashes "")
set(PW_SITE_FILES "")
foreach(_f ${_files})
  file(SHA256 ${SITE}/${_f} _h)
  string(APPEND _hashes ${_h})
  if(PW_SITE_FILES)
    string(APPEND PW_SITE_FILES ",\n")
  endif()
  string(APPEND PW_SITE_FILES "  '${_f}': '${_h}'")
endforeach()
string(SHA256 _all "${_hashes}")
string(SUBSTRING ${_all} 0 16 PW_SITE_VERSION)
configure_file(${SRC}/sw.js.in ${SITE}/sw.js @ONLY)

# The pictures are compressed already; everything else is sent compressed where it can be.
find_program(_gzip gzip REQUIRED)
foreach(_f index.html manifest.webmanifest pipewell.js pipewell.wasm pipewell.data sw.js)
  if(NOT EXISTS ${SITE}/${_f}.gz OR ${SITE}/${_f} IS_NEWER_THAN ${SITE}/${_f}.gz)
    execute_process(COMMAND ${_gzip} -9 -n -c ${SITE}/${_f} OUTPUT_FILE ${SITE}/${_f}.gz RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "gzip could not compress ${SITE}/${_f}")
    endif()
  endif()
endforeach()
