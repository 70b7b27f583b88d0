# Runs the HUD view program on the built disc, with Memory Stick and host folders of its own; it
# probes its screens itself and ends with the number of failed probes.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DISC} --ms ${DIR}/ms --host ${DIR}/host
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
message("${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
