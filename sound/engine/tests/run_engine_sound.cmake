# Makes the test disc with the module installed in it as a game lies on the disc ("src/" beside
# "data/wave/"), runs it headless with --audio-out and checks the WAV against the frames of the
# script; frame 0's vertical blank comes from the program's log.
file(REMOVE_RECURSE ${DIR})
set(game ${DIR}/disc/PSP_GAME/USRDIR/sound)
file(MAKE_DIRECTORY ${game}/src ${DIR}/ms ${DIR}/host)
file(COPY_FILE ${PROGRAM} ${game}/src/engine_sound)
execute_process(COMMAND ${TOOL} make ${game} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the test disc was not made: ${result}")
endif()
execute_process(
  COMMAND ${game}/src/engine_sound --headless --disc ${DIR}/disc --ms ${DIR}/ms --host ${DIR}/host
          --audio-out ${DIR}/out.wav
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
set(log "${out}${err}")
message("${log}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "engine_sound ended with ${result}")
endif()
string(REGEX MATCH "engine_sound: banks [0-9]+ [0-9]+ open: 1 1" opened "${log}")
if(NOT opened)
  message(FATAL_ERROR "the banks did not open")
endif()
string(REGEX MATCH "engine_sound: frame 0 at vblank ([0-9]+)" found "${log}")
if(NOT found)
  message(FATAL_ERROR "frame 0's vertical blank is missing from the log")
endif()
execute_process(COMMAND ${TOOL} check ${DIR}/out.wav ${CMAKE_MATCH_1} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the WAV does not match the script")
endif()
