# Runs kit_save headless with its dialogs answered; a save-result loop that never returns leaves
# its lines out of the log when the frame limit ends the run.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/disc ${DIR}/ms ${DIR}/host)
file(WRITE ${DIR}/input.txt "answer savedata ok\nanswer savedata ok\n")
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DIR}/disc --ms ${DIR}/ms --host ${DIR}/host --input ${DIR}/input.txt
          --frames 1200
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
set(log "${out}${err}")
message("${log}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "kit_save ended with ${result}")
endif()
foreach(line "kit_save: save -> 1" "kit_save: load -> 1, same")
  string(FIND "${log}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "missing from the log: ${line}")
  endif()
endforeach()
