# reliability.cmake - the readers driven with arbitrary bytes (libFuzzer targets and the
# corpus replay), and the long-running random player.

option(TILTBLOX_FUZZ "Build the libFuzzer targets (clang; scripts/fuzz sets the flags)" OFF)

add_library(tiltblox_fuzz_bodies STATIC ${CMAKE_SOURCE_DIR}/fuzz/bodies.cpp ${CMAKE_SOURCE_DIR}/fuzz/reference.cpp)
target_include_directories(tiltblox_fuzz_bodies PUBLIC ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tiltblox_fuzz_bodies PUBLIC tiltblox_scenario)
target_compile_definitions(tiltblox_fuzz_bodies PRIVATE TILTBLOX_PICTURE_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(tiltblox_fuzz_bodies pictures)

# The random player: whole games from the title to the play-again question, over and over.
add_executable(tiltblox-soak ${CMAKE_SOURCE_DIR}/tools/soak.cpp)
target_link_libraries(tiltblox-soak PRIVATE tiltblox_scenario)
target_include_directories(tiltblox-soak PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
target_compile_definitions(tiltblox-soak PRIVATE TILTBLOX_PICTURE_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(tiltblox-soak pictures)

if(TILTBLOX_FUZZ)
  # Coverage guidance only where input is read: the checking code and the sound queue keep
  # the sanitizers but not the fuzzer's probes; the drawing of text and sprites, which no
  # input steers and which the sanitizer build of the tests covers, runs plain, for speed.
  set_source_files_properties(
    ${CMAKE_SOURCE_DIR}/fuzz/bodies.cpp ${CMAKE_SOURCE_DIR}/fuzz/reference.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/sound.cpp
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
  set_source_files_properties(
    ${CMAKE_SOURCE_DIR}/src/platform/text.cpp ${CMAKE_SOURCE_DIR}/src/platform/raster.cpp
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)
  foreach(target picture savedgame scoreboard keyscript)
    add_executable(fuzz-${target} ${CMAKE_SOURCE_DIR}/fuzz/${target}_fuzz.cpp)
    target_link_libraries(fuzz-${target} PRIVATE tiltblox_fuzz_bodies)
    target_link_options(fuzz-${target} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()

if(TILTBLOX_TESTS)
  # The corpus replay and the picture checks use the fuzz entries and the art program's own
  # drawing of the two pictures.
  if(TARGET reliability_corpus_test)
    file(GLOB RELIABILITY_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/art/*.cpp)
    list(REMOVE_ITEM RELIABILITY_ART_SOURCES ${CMAKE_SOURCE_DIR}/art/makeart.cpp)
    target_sources(reliability_corpus_test PRIVATE ${RELIABILITY_ART_SOURCES})
    target_include_directories(reliability_corpus_test PRIVATE ${CMAKE_SOURCE_DIR}/art)
    target_link_libraries(reliability_corpus_test PRIVATE tiltblox_fuzz_bodies)
    target_compile_definitions(reliability_corpus_test PRIVATE
      TILTBLOX_CORPUS_DIR="${CMAKE_SOURCE_DIR}/fuzz/corpus")
  endif()
  # A file-writing shim: write, fsync, close and rename can be made to fail one at a time.
  if(TARGET reliability_files_test)
    target_link_options(reliability_files_test PRIVATE
      -Wl,--wrap=write -Wl,--wrap=fsync -Wl,--wrap=close -Wl,--wrap=rename)
  endif()
  add_test(NAME reliability_soak_short
           COMMAND tiltblox-soak --games 20 --seed 1 --quiet)
  set_tests_properties(reliability_soak_short PROPERTIES TIMEOUT 900)
endif()
