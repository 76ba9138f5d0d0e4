# Records a seeded autoplayed run, replays it headless and in an offscreen
# window, and checks that all three end on the same state hash.
# cmake -DGAME=... -DWORK=... -P roundtrip.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(replay "${WORK}/run.ddr")

function(run_game label out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${label} failed (exit ${code}):\n${stdout}\n${stderr}")
  endif()
  string(REGEX MATCH "\"state_hash\":\"([0-9a-f]+)\"" found "${stdout}")
  if(NOT found)
    message(FATAL_ERROR "${label}: no state_hash in the exit line:\n${stdout}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

run_game("recording" recorded "${GAME}" --headless --autoplay --seed 5 --dt 0.016667 --frames 600 --width 480 --height 270
         --prefs "${WORK}/profile" --log-level error --record "${replay}")
run_game("headless replay" headless "${GAME}" --headless --replay "${replay}" --log-level error)
run_game("windowed replay" windowed "${GAME}" --replay "${replay}" --log-level error)
if(NOT recorded STREQUAL headless OR NOT recorded STREQUAL windowed)
  message(FATAL_ERROR "state hashes differ: recorded ${recorded}, headless ${headless}, windowed ${windowed}")
endif()
message(STATUS "state hash ${recorded} in all three runs")
