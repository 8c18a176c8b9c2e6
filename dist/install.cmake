# install.cmake - the desktop game: icons, launcher, desktop entry, software-centre data and
# manual page, the install rules that put them in place, and the tools that measure how
# lightly the game runs.
include(GNUInstallDirs)

# Where the game's own files go, each relative to the install prefix (or absolute). A
# distribution sets them to its own layout, for instance Debian's for games:
#   -DTILTBLOX_INSTALL_BINDIR=games -DTILTBLOX_INSTALL_DATADIR=share/games/tiltblox
set(TILTBLOX_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
    "Folder of the tiltblox launcher, the command players start")
set(TILTBLOX_INSTALL_LIBEXECDIR "${CMAKE_INSTALL_LIBEXECDIR}/tiltblox" CACHE STRING
    "Folder of the game program the launcher runs")
set(TILTBLOX_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/tiltblox" CACHE STRING
    "Folder of the two pictures the game reads")
foreach(dir BINDIR LIBEXECDIR DATADIR)
  if(IS_ABSOLUTE "${TILTBLOX_INSTALL_${dir}}")
    set(TILTBLOX_INSTALL_FULL_${dir} "${TILTBLOX_INSTALL_${dir}}")
  else()
    set(TILTBLOX_INSTALL_FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${TILTBLOX_INSTALL_${dir}}")
  endif()
endforeach()

set(TILTBLOX_APP_ID "org.tiltblox.Tiltblox")
set(TILTBLOX_ICON_SIZES 16 22 24 32 48 64 128 256)

# ---------------------------------------------------------------- the icons, drawn at build time
add_executable(tiltblox-iconart tools/iconart.cpp)
target_link_libraries(tiltblox-iconart PRIVATE tiltblox_headless)
tiltblox_compile_as_ours(tiltblox-iconart)
set(TILTBLOX_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(TILTBLOX_ICONS "")
foreach(size ${TILTBLOX_ICON_SIZES})
  list(APPEND TILTBLOX_ICONS ${TILTBLOX_ICON_DIR}/tiltblox-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${TILTBLOX_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TILTBLOX_ICON_DIR}
  COMMAND tiltblox-iconart ${TILTBLOX_ICON_DIR} ${TILTBLOX_ICON_SIZES}
  DEPENDS tiltblox-iconart
  COMMENT "Drawing the desktop icons")
add_custom_target(icons ALL DEPENDS ${TILTBLOX_ICONS})

# ---------------------------------------------------------------- the launcher and the manual
# The launcher finds the game and the pictures relative to its own place, so the installed
# tree works under any prefix and DESTDIR as long as the folders above are relative.
file(RELATIVE_PATH BIN_TO_GAME "${TILTBLOX_INSTALL_FULL_BINDIR}"
     "${TILTBLOX_INSTALL_FULL_LIBEXECDIR}/tiltblox")
file(RELATIVE_PATH BIN_TO_DATA "${TILTBLOX_INSTALL_FULL_BINDIR}" "${TILTBLOX_INSTALL_FULL_DATADIR}")
configure_file(dist/tiltblox.sh.in ${PROJECT_BINARY_DIR}/launcher/tiltblox @ONLY)
configure_file(dist/tiltblox.6.in ${PROJECT_BINARY_DIR}/manual/tiltblox.6 @ONLY)

# ---------------------------------------------------------------- install rules
if(TARGET tiltblox)
  install(TARGETS tiltblox RUNTIME DESTINATION ${TILTBLOX_INSTALL_LIBEXECDIR})
endif()
install(PROGRAMS ${PROJECT_BINARY_DIR}/launcher/tiltblox DESTINATION ${TILTBLOX_INSTALL_BINDIR})
install(FILES ${PICTURES} DESTINATION ${TILTBLOX_INSTALL_DATADIR})
install(FILES dist/${TILTBLOX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${TILTBLOX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/manual/tiltblox.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size ${TILTBLOX_ICON_SIZES})
  install(FILES ${TILTBLOX_ICON_DIR}/tiltblox-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${TILTBLOX_APP_ID}.png)
endforeach()

# ---------------------------------------------------------------- the install test
if(TARGET install_launcher_test)
  add_dependencies(install_launcher_test icons)
  set(game_built 0)
  if(TARGET tiltblox)
    add_dependencies(install_launcher_test tiltblox)
    set(game_built 1)
  endif()
  target_compile_definitions(install_launcher_test PRIVATE
    TILTBLOX_GAME_BUILT=${game_built}
    TILTBLOX_CMAKE_COMMAND="${CMAKE_COMMAND}"
    TILTBLOX_APP_ID="${TILTBLOX_APP_ID}"
    TILTBLOX_BIN_DIR="${TILTBLOX_INSTALL_BINDIR}"
    TILTBLOX_GAME_DIR="${TILTBLOX_INSTALL_LIBEXECDIR}"
    TILTBLOX_DATA_DIR="${TILTBLOX_INSTALL_DATADIR}"
    TILTBLOX_SHARE_DIR="${CMAKE_INSTALL_DATADIR}"
    TILTBLOX_MAN_DIR="${CMAKE_INSTALL_MANDIR}")
endif()

# ---------------------------------------------------------------- footprint measuring tools
if(TILTBLOX_SDL AND TILTBLOX_TOOLS)
  # A bare SDL2 program presenting a page every display refresh: the floor for the game's cost.
  add_executable(tiltblox-floor tools/bare_sdl_floor.cpp)
  target_link_libraries(tiltblox-floor PRIVATE SDL2::SDL2)
  # The real back end's clock and key path, watched against the wall clock.
  add_executable(tiltblox-probe tools/sdlprobe.cpp)
  target_link_libraries(tiltblox-probe PRIVATE tiltblox_sdl)
  # Counts the frames a program presents, loaded into it with LD_PRELOAD.
  add_library(tiltblox-presentcount MODULE tools/presentcount.cpp)
  target_link_libraries(tiltblox-presentcount PRIVATE SDL2::SDL2 ${CMAKE_DL_LIBS})
  tiltblox_compile_as_ours(tiltblox-floor tiltblox-probe tiltblox-presentcount)
  find_package(X11 QUIET)
  # Times a program from its start to its first picture on the X display.
  if(X11_FOUND)
    add_executable(tiltblox-firstframe tools/firstframe.cpp)
    target_link_libraries(tiltblox-firstframe PRIVATE X11::X11)
    tiltblox_compile_as_ours(tiltblox-firstframe)
  endif()
  # Times a key press on the X display until it shows in a window's pixels.
  if(X11_FOUND AND X11_XTest_FOUND)
    add_executable(tiltblox-keylatency tools/keylatency.cpp)
    target_link_libraries(tiltblox-keylatency PRIVATE X11::X11 X11::Xtst)
    tiltblox_compile_as_ours(tiltblox-keylatency)
  endif()
endif()
