# The zip a player unpacks and plays from: both programs, SDL2.dll, the data files assetgen drew
# (none a test left in the run folder), the icons, the licences and a short README.
set(_win ${CMAKE_SOURCE_DIR}/src/app/windows)
get_property(_data GLOBAL PROPERTY PW_ASSET_FILES)
list(TRANSFORM _data PREPEND ${PW_RUN_DIR}/)
set(PW_ZIP_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the Windows zip is written")
set(_zip_name pipewell-${PROJECT_VERSION}-windows-x86_64)
set(_stage ${CMAKE_CURRENT_BINARY_DIR}/zip/${_zip_name})
set(_zip ${PW_ZIP_DIR}/${_zip_name}.zip)
find_path(PW_WIN_LICENCES SDL2-LICENSE.txt PATH_SUFFIXES licences REQUIRED)
add_custom_target(pw_windows_zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}/icons
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pipewell> $<TARGET_FILE:pipewell-replay> ${PW_SDL2_DLL} ${_stage}
  # The debugging information stays in the build's own copies.
  COMMAND ${CMAKE_STRIP} --strip-debug ${_stage}/pipewell.exe ${_stage}/pipewell-replay.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${_data} ${_stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${PW_ICO} ${_stage}/icons
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PW_RUN_DIR}/icons/hicolor ${_stage}/icons/hicolor
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${_stage}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PW_WIN_LICENCES}/SDL2-LICENSE.txt ${PW_WIN_LICENCES}/libpng-LICENSE.txt
    ${PW_WIN_LICENCES}/zlib-LICENSE.txt ${_win}/README-windows.txt ${_stage}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_CURRENT_BINARY_DIR}/zip ${CMAKE_COMMAND} -E tar cf ${_zip} --format=zip ${_zip_name}
  DEPENDS pipewell pipewell-replay pw_assets pw_windows_icon
  COMMENT "Packing ${_zip}" VERBATIM)
