# Runs the installed darts module headless from the demo disc with a generated input script and
# checks its log, screenshots and sound with darts_check.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DRULE -DFORM (Match, PauseQuit or MissingData)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
# Title: circle on the start entry; the setup stand-in: circle plays.
set(script "400-403 pad circle\n600-603 pad circle\n")
set(shots --screenshot 380:${DIR}/title.png --screenshot 560:${DIR}/setup.png)
if(FORM STREQUAL "Match")
  # The human presses left every 64 vertical blanks (32 frames): the first press of a dart fixes
  # the aim, the next throws with the left gauge's full power 39, off the board.
  foreach(frame RANGE 700 15400 64)
    math(EXPR until "${frame} + 1")
    string(APPEND script "${frame}-${until} pad left\n")
  endforeach()
  set(frames 15500)
  list(APPEND shots --screenshot 1200:${DIR}/play.png)  # darts_check.cpp kPlayShot
  foreach(frame RANGE 6000 15400 400)
    list(APPEND shots --screenshot ${frame}:${DIR}/over-${frame}.png)
  endforeach()
else()
  # START in the opening flight does nothing; after the banner START, left, circle quit to the
  # title; there down twice and circle leave the module.
  string(APPEND script "800-801 pad start\n1300-1301 pad start\n1340-1341 pad left\n1380-1381 pad circle\n")
  string(APPEND script "1700-1701 pad down\n1760-1761 pad down\n1820-1821 pad circle\n")
  set(frames 3000)
  list(APPEND shots --screenshot 1320:${DIR}/pause.png)
endif()
if(FORM STREQUAL "MissingData")
  # A disc without the module's data: the camera motion cannot load, the program ends with status 1
  # and says which file failed.
  file(MAKE_DIRECTORY ${DIR}/disc/PSP_GAME/USRDIR/darts/pspdata)
  execute_process(
    COMMAND ${PROGRAM} --headless --disc ${DIR}/disc --ms ${DIR}/ms --host ${DIR}/host --argument NORMAL
            --log ${DIR}/log.txt --frames 600
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 100)
  file(READ ${DIR}/log.txt log)
  if(NOT result EQUAL 1 OR NOT log MATCHES "darts: cannot load darts_cam01.qms.qmm")
    message(FATAL_ERROR "a disc without data ended with ${result}; log:\n${log}")
  endif()
  return()
endif()
file(WRITE ${DIR}/input.txt "${script}")
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DISC} --ms ${DIR}/ms --host ${DIR}/host --argument NORMAL
          --input ${DIR}/input.txt --log ${DIR}/log.txt --frames ${frames} --audio-out ${DIR}/audio.wav ${shots}
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 560)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
file(READ ${DIR}/log.txt log)
if(FORM STREQUAL "Match")
  execute_process(COMMAND ${CHECK} ${RULE} ${DIR} RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE out)
  message("${out}")
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "the run failed ${checked} checks")
  endif()
  return()
endif()
# Pause and quit: the menu opens once, after the banner, and its quit leads to the title, whose
# exit hands over to the launcher with the empty argument.
string(REGEX MATCHALL "pause menu open" opened "${log}")
list(LENGTH opened count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the pause menu opened ${count} times, not once")
endif()
foreach(pattern "darts game players=1 rule=1 level=2" "pause menu open" "pause menu closed, cursor 1"
                "vlibSoundPlay bgm 0" "------ pspdarts end -------"
                "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"")
  string(FIND "${log}" "${pattern}" at)
  if(at LESS 0)
    message(FATAL_ERROR "missing from the log in its place: ${pattern}")
  endif()
  string(SUBSTRING "${log}" ${at} -1 log)
endforeach()
if(log MATCHES "^[^\n]*\n.*dart vcount")
  message(FATAL_ERROR "a dart was thrown after quitting")
endif()
