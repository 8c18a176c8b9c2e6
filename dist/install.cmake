# install.cmake - where the desktop game goes: the launcher, the game, the pictures, the
# icons, the desktop entry, the software-centre data and the manual page, and the install
# rules that put them in place.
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

# ---------------------------------------------------------------- the launcher and the manual
# The launcher finds the game and the pictures relative to its own place, so the installed
# tree works under any prefix and DESTDIR as long as the folders above are relative.
file(RELATIVE_PATH BIN_TO_GAME "${TILTBLOX_INSTALL_FULL_BINDIR}"
     "${TILTBLOX_INSTALL_FULL_LIBEXECDIR}/tiltblox")
file(RELATIVE_PATH BIN_TO_DATA "${TILTBLOX_INSTALL_FULL_BINDIR}" "${TILTBLOX_INSTALL_FULL_DATADIR}")
configure_file(dist/tiltblox.sh.in ${PROJECT_BINARY_DIR}/launcher/tiltblox @ONLY)
# The manual page: configured here, its options and window keys written from the game's tables.
configure_file(dist/tiltblox.6.in ${PROJECT_BINARY_DIR}/manual/tiltblox.6.in @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/manual/tiltblox.6
  COMMAND tiltblox-manualpage ${PROJECT_BINARY_DIR}/manual/tiltblox.6.in ${PROJECT_BINARY_DIR}/manual/tiltblox.6
  DEPENDS tiltblox-manualpage ${PROJECT_BINARY_DIR}/manual/tiltblox.6.in
  COMMENT "Writing the manual page")
add_custom_target(manual ALL DEPENDS ${PROJECT_BINARY_DIR}/manual/tiltblox.6)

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
