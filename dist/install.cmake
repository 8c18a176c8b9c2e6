# install.cmake - the desktop game: icons, launcher, desktop entry, software-centre data and
# manual page, the install rules that put them in place, and the tools that measure how
# lightly the game runs.
include(GNUInstallDirs)

set(TILTBLOX_APP_ID "org.tiltblox.Tiltblox")
set(TILTBLOX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TILTBLOX_GAME_INSTALL_DIR "${CMAKE_INSTALL_LIBEXECDIR}/tiltblox")
set(TILTBLOX_DATA_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/tiltblox")

# ---------------------------------------------------------------- the icons, drawn at build time
add_executable(tiltblox-iconart tools/iconart.cpp)
target_link_libraries(tiltblox-iconart PRIVATE tiltblox_headless)
set(TILTBLOX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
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

# ---------------------------------------------------------------- the launcher
# It finds the game and the pictures relative to its own place, so the installed tree works
# under any prefix and DESTDIR.
file(RELATIVE_PATH TILTBLOX_BIN_TO_GAME_DIR "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBEXECDIR}/tiltblox")
file(RELATIVE_PATH BIN_TO_DATA "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/tiltblox")
set(BIN_TO_GAME "${TILTBLOX_BIN_TO_GAME_DIR}/tiltblox")
configure_file(dist/tiltblox.sh.in ${CMAKE_BINARY_DIR}/launcher/tiltblox @ONLY)

# ---------------------------------------------------------------- install rules
if(TARGET tiltblox)
  install(TARGETS tiltblox RUNTIME DESTINATION ${TILTBLOX_GAME_INSTALL_DIR})
endif()
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/tiltblox DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/TILTBLOX.OV0 ${CMAKE_BINARY_DIR}/TILTBLOX.OV1
        DESTINATION ${TILTBLOX_DATA_INSTALL_DIR})
install(FILES dist/${TILTBLOX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${TILTBLOX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES dist/tiltblox.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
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
    TILTBLOX_BIN_DIR="${CMAKE_INSTALL_BINDIR}"
    TILTBLOX_GAME_DIR="${TILTBLOX_GAME_INSTALL_DIR}"
    TILTBLOX_DATA_DIR="${TILTBLOX_DATA_INSTALL_DIR}"
    TILTBLOX_SHARE_DIR="${CMAKE_INSTALL_DATADIR}"
    TILTBLOX_MAN_DIR="${CMAKE_INSTALL_MANDIR}")
endif()

# ---------------------------------------------------------------- footprint measuring tools
if(TILTBLOX_SDL)
  # A bare SDL2 program presenting a page every display refresh: the floor for the game's cost.
  add_executable(tiltblox-floor tools/bare_sdl_floor.cpp)
  target_link_libraries(tiltblox-floor PRIVATE SDL2::SDL2)
  # The real back end's clock and key path, watched against the wall clock.
  add_executable(tiltblox-probe tools/sdlprobe.cpp)
  target_link_libraries(tiltblox-probe PRIVATE tiltblox_sdl)
  # Counts the frames a program presents, loaded into it with LD_PRELOAD.
  add_library(tiltblox-presentcount MODULE tools/presentcount.cpp)
  target_link_libraries(tiltblox-presentcount PRIVATE SDL2::SDL2 ${CMAKE_DL_LIBS})
  # Times a key press on the X display until it shows in a window's pixels.
  find_package(X11 QUIET)
  if(X11_FOUND AND X11_XTest_FOUND)
    add_executable(tiltblox-keylatency tools/keylatency.cpp)
    target_link_libraries(tiltblox-keylatency PRIVATE X11::X11 X11::Xtst)
  endif()
endif()
