# Runs engine_save headless with an input script that answers its dialogs and fills the Memory
# Stick during the second save; checks its log and the save folder it leaves.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/disc/PSP_GAME/USRDIR/data ${DIR}/ms ${DIR}/host)
file(WRITE ${DIR}/input.txt
"answer savedata select 0001
answer savedata ok
answer savedata full
answer message ok
answer message no frames=20
answer savedata ok
")
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DIR}/disc --ms ${DIR}/ms --host ${DIR}/host --input ${DIR}/input.txt
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
set(log "${out}${err}")
message("${log}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "engine_save ended with ${result}")
endif()
function(expect pattern)
  string(REGEX MATCH "${pattern}" found "${log}")
  if(NOT found)
    message(FATAL_ERROR "missing from the log: ${pattern}")
  endif()
endfunction()
expect("engine_save: stick inserted 1, room for a save 1")
expect("engine_save: list save -> 1")
expect("engine_save: the loaded record matches")
expect("engine_save: save on a full stick -> -3")
expect("engine_save: error shown; save again\\? -> 0, button 2")
expect("engine_save: the earlier save is intact")
string(REGEX MATCH "does not fit" misfit "${log}")
if(misfit)
  message(FATAL_ERROR "an answer of the script did not fit its dialog")
endif()

# The folder holds the first record whole, the built-in icon and nothing half-written.
set(save ${DIR}/ms/PSP/SAVEDATA/ENGSAVE000001)
file(READ ${save}/DATA.BIN data)
if(NOT data STREQUAL "engine_save record A: 0123456789")
  message(FATAL_ERROR "DATA.BIN holds '${data}'")
endif()
file(SIZE ${save}/ICON0.PNG icon)
if(NOT icon EQUAL 859)
  message(FATAL_ERROR "ICON0.PNG is ${icon} bytes")
endif()
file(READ ${save}/SAVEINFO.TXT info)
string(FIND "${info}" "engine_save" title)
if(title LESS 0)
  message(FATAL_ERROR "SAVEINFO.TXT lacks the save title: ${info}")
endif()
file(GLOB folders RELATIVE ${DIR}/ms/PSP/SAVEDATA ${DIR}/ms/PSP/SAVEDATA/*)
if(NOT folders STREQUAL "ENGSAVE000001")
  message(FATAL_ERROR "save folders: ${folders}")
endif()
