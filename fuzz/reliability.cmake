# reliability.cmake - the readers driven with arbitrary bytes (libFuzzer targets and the
# corpus replay), and the long-running random player.

option(TILTBLOX_FUZZ "Build the libFuzzer targets (clang; scripts/fuzz sets the flags)" OFF)

if(BUILD_TESTING OR TILTBLOX_TOOLS OR TILTBLOX_FUZZ)
  add_library(tiltblox_fuzz_bodies STATIC ${PROJECT_SOURCE_DIR}/fuzz/bodies.cpp
              ${PROJECT_SOURCE_DIR}/fuzz/reference.cpp)
  target_include_directories(tiltblox_fuzz_bodies PUBLIC ${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tiltblox_fuzz_bodies PUBLIC tiltblox_scenario)
  target_compile_definitions(tiltblox_fuzz_bodies PRIVATE TILTBLOX_PICTURE_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(tiltblox_fuzz_bodies pictures)
  tiltblox_compile_as_ours(tiltblox_fuzz_bodies)
endif()

# The random player: whole games from the title to the play-again question, over and over.
add_executable(tiltblox-soak ${TILTBLOX_RUNNERS_EXCLUDED} ${PROJECT_SOURCE_DIR}/tools/soak.cpp)
target_link_libraries(tiltblox-soak PRIVATE tiltblox_scenario)
target_include_directories(tiltblox-soak PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
target_compile_definitions(tiltblox-soak PRIVATE TILTBLOX_PICTURE_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(tiltblox-soak pictures)
tiltblox_compile_as_ours(tiltblox-soak)

if(TILTBLOX_FUZZ)
  # Coverage guidance only where input is read: the checking code and the sound queue keep
  # the sanitizers but not the fuzzer's probes; the drawing of text and sprites, which no
  # input steers and which the sanitizer build of the tests covers, runs plain, for speed.
  set_source_files_properties(
    ${PROJECT_SOURCE_DIR}/fuzz/bodies.cpp ${PROJECT_SOURCE_DIR}/fuzz/reference.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/sound.cpp
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
  set_source_files_properties(
    ${PROJECT_SOURCE_DIR}/src/platform/text.cpp ${PROJECT_SOURCE_DIR}/src/platform/raster.cpp
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)
  foreach(target picture savedgame scoreboard keyscript recording)
    add_executable(fuzz-${target} ${PROJECT_SOURCE_DIR}/fuzz/${target}_fuzz.cpp)
    target_link_libraries(fuzz-${target} PRIVATE tiltblox_fuzz_bodies)
    target_link_options(fuzz-${target} PRIVATE -fsanitize=fuzzer)
    tiltblox_compile_as_ours(fuzz-${target})
  endforeach()
endif()
