# Runs a headless view program in folders of its own; it probes its screen itself and ends with
# the number of failed probes.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/disc ${DIR}/ms ${DIR}/host)
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DIR}/disc --ms ${DIR}/ms --host ${DIR}/host ${ARGS}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
message("${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
