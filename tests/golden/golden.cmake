# golden.cmake - the golden replays as tests: each replay below (tests/golden/NAME.keys) is
# played through tiltblox-sim with the generated pictures and compared with golden.txt.
set(GOLDEN_REPLAYS
  lostgame
  savegame
  resume
  bonusround
  quiet
  skilled)
foreach(replay ${GOLDEN_REPLAYS})
  add_test(NAME golden.${replay}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/golden/golden.py check ${replay}
      --sim $<TARGET_FILE:tiltblox-sim> --pictures ${PROJECT_BINARY_DIR}
      --out ${PROJECT_BINARY_DIR}/golden)
  set_tests_properties(golden.${replay} PROPERTIES TIMEOUT 300 LABELS headless)
endforeach()
