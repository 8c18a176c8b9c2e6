# tests.cmake - every test and its rules, one place for each: the test support library, the
# GoogleTest programs (tests/NAME.cpp and tests/sdlbackend/NAME.cpp) with what each needs
# beyond the common rules, the short soak run and the golden replays. Included with
# BUILD_TESTING after the game, the install rules and the fuzz bodies are defined.
#
# Labels: tests that need an X display of their own (Xvfb) carry "display"; the package
# build runs all others (ctest --label-exclude display).
find_package(GTest REQUIRED)
include(GoogleTest)
add_library(tiltblox_test_support STATIC tests/support/desktop.cpp tests/support/gametest.cpp)
target_include_directories(tiltblox_test_support PUBLIC tests src)
target_link_libraries(tiltblox_test_support PUBLIC tiltblox_scenario tiltblox_platform_shared GTest::gtest)
target_compile_definitions(tiltblox_test_support PUBLIC
  TILTBLOX_PICTURE_DIR="${PROJECT_BINARY_DIR}"
  TILTBLOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TILTBLOX_BINARY_DIR="${PROJECT_BINARY_DIR}")
tiltblox_compile_as_ours(tiltblox_test_support)
# One test program per file, tests/NAME.cpp.
set(TILTBLOX_TEST_PROGRAMS
  flow_continue_test
  flow_gameover_test
  flow_levelend_test
  flow_pause_test
  headless_runner_test
  install_launcher_test
  persist_savegame_test
  persist_scoreboard_test
  picture_contract_test
  platform_clock_test
  platform_files_test
  platform_keyboard_test
  platform_numbers_test
  platform_picture_test
  platform_raster_test
  platform_sound_test
  platform_text_test
  platform_timing_test
  play_bins_test
  play_bonus_test
  play_catcher_test
  play_levelsetup_test
  play_panel_test
  play_ramp_test
  playkeys_test
  recording_test
  reliability_board_test
  reliability_corpus_test
  reliability_files_test
  reliability_hostile_test
  shared_pitclock_test
  shared_stillclock_test
  shared_scaling_test
  shared_speaker_test
  shared_typematic_test
  startup_quit_test
  startup_test)
# These also link the SDL back end's key terms and the shell's settings (over the headless
# back end's platform services).
set(TILTBLOX_SDL_TEST_PROGRAMS
  desktop_commandline_test
  desktop_options_test
  desktop_replays_test
  desktop_settings_test
  sdl_keymap_test
  sdl_nodisplay_test
  sdl_window_test)
# These start the desktop game on a virtual X display.
set(TILTBLOX_DISPLAY_TEST_PROGRAMS sdl_window_test)
if(TILTBLOX_SDL)
  list(APPEND TILTBLOX_TEST_PROGRAMS ${TILTBLOX_SDL_TEST_PROGRAMS})
endif()
foreach(test_name ${TILTBLOX_TEST_PROGRAMS})
  add_executable(${test_name} tests/${test_name}.cpp)
  target_link_libraries(${test_name} PRIVATE tiltblox_test_support GTest::gtest_main)
  add_dependencies(${test_name} pictures tiltblox-sim)
  tiltblox_compile_as_ours(${test_name})
  set(test_labels headless)
  if(test_name IN_LIST TILTBLOX_DISPLAY_TEST_PROGRAMS)
    set(test_labels display)
  endif()
  gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 LABELS ${test_labels})
endforeach()
if(TILTBLOX_SDL)
  # Some run the desktop game itself, on a virtual X display.
  find_package(X11 REQUIRED)
  foreach(test_name ${TILTBLOX_SDL_TEST_PROGRAMS})
    target_link_libraries(${test_name} PRIVATE tiltblox_sdl_keymap tiltblox_settings)
    add_dependencies(${test_name} tiltblox)
  endforeach()
  target_link_libraries(sdl_window_test PRIVATE X11::X11)
endif()
# The SDL back end itself, driven in-process on SDL's dummy video and audio drivers, with
# SDL's virtual joysticks as controllers: tests/sdlbackend/NAME.cpp.
if(TILTBLOX_SDL)
  foreach(test_name sdl_controller_test sdl_controllergame_test sdl_windowkeys_test)
    add_executable(${test_name} tests/sdlbackend/${test_name}.cpp)
    target_include_directories(${test_name} PRIVATE tests)
    target_link_libraries(${test_name} PRIVATE tiltblox_game tiltblox_sdl GTest::gtest_main)
    tiltblox_compile_as_ours(${test_name})
    gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS headless
      ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  endforeach()
  # The colour modes in a real window on a virtual X display, read back from the X server.
  add_executable(sdl_colours_test tests/sdlbackend/sdl_colours_test.cpp tests/support/desktop.cpp)
  target_include_directories(sdl_colours_test PRIVATE tests)
  target_link_libraries(sdl_colours_test PRIVATE tiltblox_game tiltblox_sdl X11::X11 GTest::gtest_main)
  target_compile_definitions(sdl_colours_test PRIVATE TILTBLOX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  tiltblox_compile_as_ours(sdl_colours_test)
  gtest_discover_tests(sdl_colours_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS display
    ENVIRONMENT "SDL_AUDIODRIVER=dummy")
  # The whole game on it too, played with a virtual controller.
  target_compile_definitions(sdl_controllergame_test PRIVATE TILTBLOX_PICTURE_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(sdl_controllergame_test pictures)
endif()

# ---------------------------------------------------------------- what single programs need
# install_launcher_test installs the build into a scratch prefix and runs what it installed.
add_dependencies(install_launcher_test icons manual)
if(TARGET desktop_options_test)
  add_dependencies(desktop_options_test manual)  # it reads the manual page as built
endif()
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
# The recording tests read their fixtures from the source tree.
target_compile_definitions(recording_test PRIVATE TILTBLOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The corpus replay and the picture checks use the fuzz entries and the art program's own
# drawing of the two pictures.
target_sources(reliability_corpus_test PRIVATE ${ART_DRAWING_SOURCES})
target_include_directories(reliability_corpus_test PRIVATE ${PROJECT_SOURCE_DIR}/art)
target_link_libraries(reliability_corpus_test PRIVATE tiltblox_fuzz_bodies)
target_compile_definitions(reliability_corpus_test PRIVATE
  TILTBLOX_CORPUS_DIR="${PROJECT_SOURCE_DIR}/fuzz/corpus")
# A file shim: read, write, fsync, close and rename can be made to fail one at a time.
target_link_options(reliability_files_test PRIVATE
  -Wl,--wrap=read -Wl,--wrap=write -Wl,--wrap=fsync -Wl,--wrap=close -Wl,--wrap=rename)

# ---------------------------------------------------------------- tests that are no GoogleTest program
# A short run of the random player (the long ones are scripts/soak).
add_test(NAME reliability_soak_short
         COMMAND tiltblox-soak --games 20 --seed 1 --quiet)
set_tests_properties(reliability_soak_short PROPERTIES TIMEOUT 900 LABELS headless)
# The upstream tarball of a tree without git takes its source files and nothing else.
add_test(NAME package.sources COMMAND ${PROJECT_SOURCE_DIR}/tests/package/sources_test ${PROJECT_SOURCE_DIR})
set_tests_properties(package.sources PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77 LABELS headless)
include(tests/golden/golden.cmake)
