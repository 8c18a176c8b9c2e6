# windows.cmake - the game as a Windows program, cross-compiled with MinGW-w64 against an SDL2
# built from source (scripts/windows does all of it). The pictures and the icons are drawn by
# a native build's art programs: TILTBLOX_PICTURE_DIR and TILTBLOX_ICON_DIR name its folders.

set(TILTBLOX_PICTURE_DIR "" CACHE PATH "Folder holding TILTBLOX.OV0 and TILTBLOX.OV1, drawn by a native build")
set(TILTBLOX_ICON_DIR "" CACHE PATH "Folder holding the icons tiltblox-SIZE.png, drawn by a native build")
option(TILTBLOX_WINDOWS_TESTS "Build the tests of the Windows files and folders (GoogleTest from source)" OFF)
set(TILTBLOX_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's source (Debian's googletest)")
if(NOT EXISTS "${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV0" OR NOT EXISTS "${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV1")
  message(FATAL_ERROR "TILTBLOX_PICTURE_DIR must name a folder with TILTBLOX.OV0 and TILTBLOX.OV1 (a native build's)")
endif()

# The pictures go beside the program.
set(PICTURES ${PROJECT_BINARY_DIR}/TILTBLOX.OV0 ${PROJECT_BINARY_DIR}/TILTBLOX.OV1)
add_custom_command(
  OUTPUT ${PICTURES}
  COMMAND ${CMAKE_COMMAND} -E copy ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV0 ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV1
          ${PROJECT_BINARY_DIR}
  DEPENDS ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV0 ${TILTBLOX_PICTURE_DIR}/TILTBLOX.OV1
  COMMENT "Placing the pictures beside the program")
add_custom_target(pictures ALL DEPENDS ${PICTURES})

enable_language(RC)
# The icon in the sizes Explorer shows, and the version information, as one resource.
set(TILTBLOX_ICO ${PROJECT_BINARY_DIR}/tiltblox.ico)
set(ICON_PNGS "")
foreach(size 16 24 32 48 64 128 256)
  if(NOT EXISTS "${TILTBLOX_ICON_DIR}/tiltblox-${size}.png")
    message(FATAL_ERROR "TILTBLOX_ICON_DIR must name a folder with the icons tiltblox-SIZE.png (a native build's icons/)")
  endif()
  list(APPEND ICON_PNGS ${TILTBLOX_ICON_DIR}/tiltblox-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${TILTBLOX_ICO}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/icopack.py ${TILTBLOX_ICO} ${ICON_PNGS}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/icopack.py ${ICON_PNGS}
  COMMENT "Packing the program's icon")
configure_file(${PROJECT_SOURCE_DIR}/dist/windows/tiltblox.rc.in ${PROJECT_BINARY_DIR}/tiltblox.rc @ONLY)
set_source_files_properties(${PROJECT_BINARY_DIR}/tiltblox.rc PROPERTIES OBJECT_DEPENDS ${TILTBLOX_ICO})
set(TILTBLOX_PROGRAM_KIND WIN32)
set(TILTBLOX_PROGRAM_EXTRA ${PROJECT_BINARY_DIR}/tiltblox.rc)

# The program needs nothing but SDL2.dll beside it: the C and C++ runtimes and the thread
# library are linked in. SDL's own entry turns Windows' wide command line into UTF-8.
function(tiltblox_windows_program target)
  target_link_libraries(${target} PRIVATE SDL2::SDL2main)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()

# The tests run under Wine, GoogleTest built from its source: the operating system's part, and
# the controllers on the real SDL back end (the same test as on Linux, SDL's virtual joystick).
function(tiltblox_windows_tests)
  if(NOT TILTBLOX_WINDOWS_TESTS)
    return()
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TILTBLOX_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_executable(windows_files_test ${PROJECT_SOURCE_DIR}/tests/windows/windows_files_test.cpp)
  target_link_libraries(windows_files_test PRIVATE tiltblox_sdl tiltblox_game gtest shell32)
  target_link_options(windows_files_test PRIVATE -static -static-libgcc -static-libstdc++)
  tiltblox_compile_as_ours(windows_files_test)
  add_executable(windows_controller_test ${PROJECT_SOURCE_DIR}/tests/sdlbackend/sdl_controller_test.cpp)
  target_include_directories(windows_controller_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(windows_controller_test PRIVATE tiltblox_game tiltblox_sdl gtest_main)
  target_link_options(windows_controller_test PRIVATE -static -static-libgcc -static-libstdc++)
  tiltblox_compile_as_ours(windows_controller_test)
endfunction()
