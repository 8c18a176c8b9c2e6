# web.cmake - the game as a static web page (Emscripten): the page, its script, its WebAssembly
# and the packed pictures, all in one folder, site/. The pictures come from a native build's
# art program (TILTBLOX_PICTURE_DIR); scripts/web does both builds.

set(TILTBLOX_PICTURE_DIR "" CACHE PATH "Folder holding TILTBLOX.OV0 and TILTBLOX.OV1, drawn by a native build")
if(NOT EXISTS "${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV0" OR NOT EXISTS "${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV1")
  message(FATAL_ERROR "TILTBLOX_PICTURE_DIR must name a folder with TILTBLOX.OV0 and TILTBLOX.OV1 (a native build's)")
endif()

set(WEB_DIR ${PROJECT_SOURCE_DIR}/src/platform/web)
set(SITE_DIR ${PROJECT_BINARY_DIR}/site)
add_executable(tiltblox $<TARGET_OBJECTS:tiltblox_platform_core>
  ${WEB_DIR}/webbackend.cpp
  ${WEB_DIR}/webmain.cpp
  ${WEB_DIR}/websound.cpp
  ${WEB_DIR}/webvideo.cpp)
target_include_directories(tiltblox PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tiltblox PRIVATE tiltblox_game tiltblox_platform_shared)
set_target_properties(tiltblox PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})
target_compile_options(tiltblox PRIVATE -Os)
tiltblox_compile_as_ours(tiltblox)
# The waits give the browser its turn (Asyncify); the game's folder is kept in IndexedDB.
target_link_options(tiltblox PRIVATE
  -Os
  -sENVIRONMENT=web
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['tb_sleep','tb_keep_files','emscripten_sleep']"
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "SHELL:--js-library ${WEB_DIR}/library.js"
  "SHELL:--preload-file ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV0@/pictures/TILTBLOX.OV0"
  "SHELL:--preload-file ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV1@/pictures/TILTBLOX.OV1")
set_property(TARGET tiltblox APPEND PROPERTY LINK_DEPENDS
  ${WEB_DIR}/library.js ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV0 ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV1)

# The page itself, written by hand beside the compiler's script.
add_custom_command(
  OUTPUT ${SITE_DIR}/index.html ${SITE_DIR}/page.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/index.html ${WEB_DIR}/page.js ${SITE_DIR}
  DEPENDS ${WEB_DIR}/index.html ${WEB_DIR}/page.js
  COMMENT "Copying the page")
add_custom_target(page ALL DEPENDS ${SITE_DIR}/index.html ${SITE_DIR}/page.js)
add_dependencies(tiltblox page)
