# A script whose expectation fails must end the game with a non-zero exit and
# name the failing line and the reason.
# cmake -DGAME=... -DSCRIPT=... -DLINE=... -DREASON=... -DWORK=... -P failing_line.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${GAME}" --headless --seed 1 --prefs "${WORK}" --log-level none --script "${SCRIPT}"
                RESULT_VARIABLE code OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
get_filename_component(name "${SCRIPT}" NAME)
if(code EQUAL 0)
  message(FATAL_ERROR "the failing script passed:\n${stdout}\n${stderr}")
endif()
if(NOT stderr MATCHES "${name}:${LINE}: ")
  message(FATAL_ERROR "no '${name}:${LINE}:' in the error output:\n${stderr}")
endif()
string(FIND "${stderr}" "${REASON}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the failure does not say '${REASON}':\n${stderr}")
endif()
message(STATUS "failed as it should: ${stderr}")
