# Runs one form of the framework's test game headless on the fixture disc with its input script,
# keeps its screenshots and log in DIR, probes the title screenshot and checks the log (CHECK names
# the checks' file, by default the form's).
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
if(NOT CHECK)
  set(CHECK ${FORM})
endif()
include(${CMAKE_CURRENT_LIST_DIR}/${CHECK}.cmake)
set(shots)
foreach(shot ${SHOTS})
  list(APPEND shots --screenshot ${shot})
endforeach()
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DISC} --ms ${DIR}/ms --host ${DIR}/host --input ${SCRIPT}
          --log ${DIR}/log.txt --frames 4000 ${shots}
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
set(log "${out}${err}")
message("${log}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/log_checks.cmake)
# The hand-over back to the launcher with the empty argument.
function(expect_hand_over)
  expect_in_order("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"")
endfunction()
function(probe)
  execute_process(COMMAND ${PROBE} ${ARGN} RESULT_VARIABLE probed OUTPUT_VARIABLE p ERROR_VARIABLE pe)
  message("${p}${pe}")
  if(NOT probed EQUAL 0)
    message(FATAL_ERROR "a screenshot failed its probes: ${ARGN}")
  endif()
endfunction()
check_log()
if(TITLE_SHOT)
  probe(title ${DIR}/${TITLE_SHOT})
endif()
