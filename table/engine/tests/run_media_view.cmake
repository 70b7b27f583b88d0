# Runs table_media_view headless in folders of its own with a screenshot and the sound written to
# a WAV file: the program probes its screen itself and ends with the number of failed probes; the
# WAV must hold samples that are not silent.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/disc ${DIR}/ms ${DIR}/host)
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DIR}/disc --ms ${DIR}/ms --host ${DIR}/host
          --screenshot 31:${DIR}/shot.png --audio-out ${DIR}/sound.wav
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
message("${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
if(NOT EXISTS ${DIR}/shot.png)
  message(FATAL_ERROR "no screenshot was written")
endif()
file(READ ${DIR}/sound.wav samples OFFSET 44 HEX)
string(REGEX REPLACE "0" "" loud "${samples}")
string(LENGTH "${loud}" loudDigits)
message("non-zero hex digits of the samples: ${loudDigits}")
if(loudDigits LESS 1000)
  message(FATAL_ERROR "the WAV is silent")
endif()
