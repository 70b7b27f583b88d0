# Shared by the krakel_bots run scripts: launches one headless krakel_bots per name, side by side,
# each in its own folder under DIR with the cross button pulsed so that the result menus are
# answered, and argument "<before><name without a trailing "again"><after>". Sets `results` to
# the runs' exit codes in the order of the names; each run's log is DIR/<name>/log.txt.
function(krakel_bots_launch names before after timeout)
  file(REMOVE_RECURSE ${DIR})
  set(pulses "")
  foreach(frame RANGE 400 6000 40)
    math(EXPR release "${frame} + 1")
    string(APPEND pulses "${frame}-${release} pad cross\n")
  endforeach()
  set(commands "")
  foreach(name ${names})
    string(REGEX REPLACE "again$" "" value ${name})
    file(MAKE_DIRECTORY ${DIR}/${name}/ms ${DIR}/${name}/host)
    file(WRITE ${DIR}/${name}/input.txt "${pulses}")
    # One execute_process with several commands runs them at the same time.
    list(APPEND commands COMMAND ${PROGRAM} --headless --disc ${DISC} --ms ${DIR}/${name}/ms --host ${DIR}/${name}/host
         --argument NORMAL --input ${DIR}/${name}/input.txt --log ${DIR}/${name}/log.txt --frames 6000
         --argument "${before}${value}${after}")
  endforeach()
  execute_process(${commands} WORKING_DIRECTORY ${DIR} RESULTS_VARIABLE codes OUTPUT_QUIET ERROR_QUIET TIMEOUT ${timeout})
  set(results ${codes} PARENT_SCOPE)
endfunction()
