# Writes a 60-picture movie with sound, plays it with movie_view headless and checks its log line,
# and the sound blocks it played.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/disc/PSP_GAME/USRDIR/movie ${DIR}/ms ${DIR}/host)
execute_process(COMMAND ${PMFMAKE} ${DIR}/disc/PSP_GAME/USRDIR/movie/view.pmf 60 480 272 sound RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "pmfmake failed")
endif()
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DIR}/disc --ms ${DIR}/ms --host ${DIR}/host
          --argument disc0:/PSP_GAME/USRDIR/movie/view.pmf
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
set(log "${out}${err}")
message("${log}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "movie_view ended with ${result}")
endif()
string(REGEX MATCH "movie_view: ended after ([0-9]+) frames, shown ([0-9]+)" found "${log}")
if(NOT found)
  message(FATAL_ERROR "missing from the log: the end line")
endif()
if(CMAKE_MATCH_1 LESS 55 OR CMAKE_MATCH_1 GREATER 200 OR CMAKE_MATCH_2 LESS 40)
  message(FATAL_ERROR "ended after ${CMAKE_MATCH_1} frames with ${CMAKE_MATCH_2} pictures shown")
endif()
string(REGEX MATCH "movie_view: ([0-9]+) sound blocks played" found "${log}")
if(NOT found OR CMAKE_MATCH_1 LESS 30)
  message(FATAL_ERROR "too little sound: ${found}")
endif()
