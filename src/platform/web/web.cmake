# web.cmake - the game as a static web page (Emscripten): the page, its script, its WebAssembly
# and the packed pictures, all in one folder, site/. The pictures come from a native build's
# art program (TILTBLOX_PICTURE_DIR); scripts/web does both builds.

set(TILTBLOX_PICTURE_DIR "" CACHE PATH "Folder holding TILTBLOX.OV0 and TILTBLOX.OV1, drawn by a native build")
if(NOT EXISTS "${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV0" OR NOT EXISTS "${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV1")
  message(FATAL_ERROR "TILTBLOX_PICTURE_DIR must name a folder with TILTBLOX.OV0 and TILTBLOX.OV1 (a native build's)")
endif()

set(WEB_DIR ${PROJECT_SOURCE_DIR}/src/platform/web)
set(SITE_DIR ${PROJECT_BINARY_DIR}/site)
set(PAGE_DIR ${PROJECT_BINARY_DIR}/page)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The program's side of every call to the page, written from the declarations in webinternal.h;
# the calls that wait are the ones marked TB_WAITS there.
add_custom_command(
  OUTPUT ${PAGE_DIR}/library.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PAGE_DIR}
  COMMAND ${Python3_EXECUTABLE} ${WEB_DIR}/pagecalls.py ${WEB_DIR}/webinternal.h ${PAGE_DIR}/library.js
  DEPENDS ${WEB_DIR}/pagecalls.py ${WEB_DIR}/webinternal.h
  COMMENT "Writing the calls to the page")
add_custom_target(pagecalls DEPENDS ${PAGE_DIR}/library.js)
file(STRINGS ${WEB_DIR}/webinternal.h WAITING_CALLS REGEX "^TB_WAITS ")
set(ASYNC_IMPORTS "'emscripten_sleep'")
foreach(line IN LISTS WAITING_CALLS)
  string(REGEX MATCH "tb_[a-z_]+" call "${line}")
  string(APPEND ASYNC_IMPORTS ",'${call}'")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WEB_DIR}/webinternal.h)

# What the page shares with the program, written by a small program built from the same
# headers and run under node.
find_program(TILTBLOX_NODE NAMES node nodejs REQUIRED)
add_executable(pagefacts ${WEB_DIR}/pagefacts.cpp ${PROJECT_SOURCE_DIR}/src/platform/pages.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/shared/colourmodes.cpp ${PROJECT_SOURCE_DIR}/src/platform/shared/playkeys.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/shared/pckeys.cpp)
target_include_directories(pagefacts PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_options(pagefacts PRIVATE -sENVIRONMENT=node -sWASM=0 -sERROR_ON_UNDEFINED_SYMBOLS=0 -sWARN_ON_UNDEFINED_SYMBOLS=0)
set_target_properties(pagefacts PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR})
add_custom_command(
  OUTPUT ${PAGE_DIR}/facts.js
  COMMAND ${TILTBLOX_NODE} $<TARGET_FILE:pagefacts> > ${PAGE_DIR}/facts.js
  DEPENDS pagefacts
  COMMENT "Writing what the page shares with the program")

add_executable(tiltblox $<TARGET_OBJECTS:tiltblox_platform_core>
  ${WEB_DIR}/webbackend.cpp
  ${WEB_DIR}/webmain.cpp
  ${WEB_DIR}/webfiles.cpp
  ${WEB_DIR}/webrecord.cpp
  ${PROJECT_SOURCE_DIR}/src/desktop/replayindex.cpp
  ${WEB_DIR}/websound.cpp
  ${WEB_DIR}/webvideo.cpp)
target_include_directories(tiltblox PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tiltblox PRIVATE tiltblox_game tiltblox_platform_shared)
set_target_properties(tiltblox PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})
target_compile_options(tiltblox PRIVATE -Os)
tiltblox_compile_as_ours(tiltblox)
add_dependencies(tiltblox pagecalls)
# The waits give the browser its turn (Asyncify); the page keeps the game's folder itself.
target_link_options(tiltblox PRIVATE
  -Os
  -sENVIRONMENT=web
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=[${ASYNC_IMPORTS}]"
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM=1
  "SHELL:--js-library ${PAGE_DIR}/library.js"
  "SHELL:--preload-file ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV0@/pictures/TILTBLOX.OV0"
  "SHELL:--preload-file ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV1@/pictures/TILTBLOX.OV1")
set_property(TARGET tiltblox APPEND PROPERTY LINK_DEPENDS
  ${PAGE_DIR}/library.js ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV0 ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV1)

# The page itself: index.html, and page.js put together from its modules (by concern) after
# the facts it shares with the program.
set(PAGE_MODULES life canvas keys gamepad touch audio storage choices files recordings program)
set(PAGE_PARTS ${WEB_DIR}/page/begin.js ${PAGE_DIR}/facts.js)
foreach(module IN LISTS PAGE_MODULES)
  list(APPEND PAGE_PARTS ${WEB_DIR}/page/${module}.js)
endforeach()
list(APPEND PAGE_PARTS ${WEB_DIR}/page/end.js)
add_custom_command(
  OUTPUT ${SITE_DIR}/index.html ${SITE_DIR}/page.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/index.html ${SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E cat ${PAGE_PARTS} > ${SITE_DIR}/page.js
  DEPENDS ${WEB_DIR}/index.html ${PAGE_PARTS}
  COMMENT "Putting the page together")
add_custom_target(page ALL DEPENDS ${SITE_DIR}/index.html ${SITE_DIR}/page.js)
add_dependencies(tiltblox page)

# Installable and offline: the manifest with the icon drawer's icons (drawn by the native
# build beside the pictures), and the service worker that keeps every file of the site.
set(WEB_ICONS ${TILTBLOX_PICTURE_DIR}/webicons/tiltblox-192.png ${TILTBLOX_PICTURE_DIR}/webicons/tiltblox-512.png)
set(KEPT_FILES index.html page.js tiltblox.js tiltblox.wasm tiltblox.data manifest.webmanifest
  tiltblox-192.png tiltblox-512.png)
set(KEPT_PATHS "")
foreach(name IN LISTS KEPT_FILES)
  list(APPEND KEPT_PATHS ${SITE_DIR}/${name})
endforeach()
string(REPLACE ";" "\\;" KEPT_LIST "${KEPT_FILES}")
add_custom_command(
  OUTPUT ${SITE_DIR}/sw.js ${SITE_DIR}/manifest.webmanifest ${SITE_DIR}/tiltblox-192.png ${SITE_DIR}/tiltblox-512.png
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/manifest.webmanifest ${WEB_ICONS} ${SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${SITE_DIR} -DTEMPLATE=${WEB_DIR}/sw.js.in "-DFILES=${KEPT_LIST}"
    -P ${WEB_DIR}/offline.cmake
  DEPENDS ${WEB_DIR}/sw.js.in ${WEB_DIR}/offline.cmake ${WEB_DIR}/manifest.webmanifest ${WEB_ICONS}
    ${SITE_DIR}/index.html ${SITE_DIR}/page.js ${SITE_DIR}/tiltblox.js
  COMMENT "Writing the service worker that keeps the site")
add_custom_target(offline ALL DEPENDS ${SITE_DIR}/sw.js)
add_dependencies(offline tiltblox)
