# What the small games' end-to-end scripts share (include it from a cmake -P script):
#
# headless_play(PROGRAM p DISC d DIR dir INPUT file LOG file FRAMES n TIMEOUT s [STATUS k] [ARGS ...])
#   runs the module headless on DIR's Memory Stick (ms/) and host (host/) folders with the input
#   script, its log in LOG, for FRAMES vertical blanks; ARGS (screenshots, sound) follow; a run
#   that does not end with status STATUS (0 unless given: a run meant to fail says how) fails the
#   test.
# headless_check(COMMAND ...)
#   runs the checker, prints what it says and fails the test when it fails.
# headless_keys(VAR HOLD key ...)
#   appends to VAR one input line per "FRAME:BUTTON" key, the button held HOLD vertical blanks
#   past FRAME; FRAME may be a sum ("${play}+200") for keys timed from a moment of the run.

function(headless_play)
  cmake_parse_arguments(RUN "" "PROGRAM;DISC;DIR;INPUT;LOG;FRAMES;TIMEOUT;STATUS" "ARGS" ${ARGN})
  if(NOT DEFINED RUN_STATUS)
    set(RUN_STATUS 0)
  endif()
  execute_process(
    COMMAND ${RUN_PROGRAM} --headless --disc ${RUN_DISC} --ms ${RUN_DIR}/ms --host ${RUN_DIR}/host --argument NORMAL
            --input ${RUN_INPUT} --log ${RUN_LOG} --frames ${RUN_FRAMES} ${RUN_ARGS}
    WORKING_DIRECTORY ${RUN_DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT ${RUN_TIMEOUT})
  if(NOT result EQUAL RUN_STATUS)
    message(FATAL_ERROR "${RUN_PROGRAM} ended with ${result}, not ${RUN_STATUS}; its log is ${RUN_LOG}")
  endif()
endfunction()

function(headless_check)
  cmake_parse_arguments(CHECKER "" "" "COMMAND" ${ARGN})
  execute_process(COMMAND ${CHECKER_COMMAND} RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message("${out}")
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "the run failed its checks")
  endif()
endfunction()

function(headless_keys var hold)
  set(script "${${var}}")
  foreach(key ${ARGN})
    string(REPLACE ":" ";" key ${key})
    list(GET key 0 frame)
    list(GET key 1 button)
    math(EXPR frame "${frame}")
    math(EXPR until "${frame} + ${hold}")
    string(APPEND script "${frame}-${until} pad ${button}\n")
  endforeach()
  set(${var} "${script}" PARENT_SCOPE)
endfunction()
