# Runs the installed bowling module headless from the demo disc with a generated input script and
# checks its log and screenshots with bowling_check.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DFORM (TwoPlayers, Challenge or MissingData) [-DGENERATOR -DFONT]
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)

function(add_keys base)
  foreach(key ${ARGN})
    string(REPLACE ":" ";" key ${key})
    list(GET key 0 frame)
    list(GET key 1 button)
    math(EXPR frame "${base} + ${frame}")
    math(EXPR until "${frame} + 1")
    string(APPEND script "${frame}-${until} pad ${button}\n")
  endforeach()
  set(script "${script}" PARENT_SCOPE)
endfunction()

# The game, run with the script, its log in ${DIR}/${name}.
function(run_module disc program name frames shots)
  execute_process(
    COMMAND ${program} --headless --disc ${disc} --ms ${DIR}/ms --host ${DIR}/host --argument NORMAL
            --input ${DIR}/input.txt --log ${DIR}/${name} --frames ${frames} ${shots}
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 560)
  set(result ${result} PARENT_SCOPE)
endfunction()

if(FORM STREQUAL "MissingData")
  # A copy of the module's disc whose archive lacks the pin: the load ends the program with status
  # 1 and names the file.
  set(module ${DIR}/disc/PSP_GAME/USRDIR/bowling)
  file(MAKE_DIRECTORY ${module}/pspdata ${module}/src)
  file(COPY ${PROGRAM} DESTINATION ${module}/src)
  get_filename_component(name ${PROGRAM} NAME)
  execute_process(COMMAND ${GENERATOR} ${FONT} ${module}/pspdata --without-pin RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "the disc without the pin could not be written")
  endif()
  file(WRITE ${DIR}/input.txt "")
  run_module(${DIR}/disc ${module}/src/${name} log.txt 600 "")
  file(READ ${DIR}/log.txt log)
  if(NOT result EQUAL 1 OR NOT log MATCHES "bowling: cannot load m08_pin_a.qms.psp.qmr")
    message(FATAL_ERROR "a disc without the pin ended with ${result}; log:\n${log}")
  endif()
  return()
endif()

set(script "")
set(shots "")
if(FORM STREQUAL "TwoPlayers")
  # Title: circle on "始める"; the setup pages open on "開始" with two players: circle and "はい".
  add_keys(0 400:circle 600:circle 660:circle)
  set(play 660)
  # Circle every other frame confirms the direction, curve and power as each gauge starts (a
  # straight, slow ball down the middle), and turns the score sheet between frames; the presses
  # stop during the last sheet's wait (the game is deterministic), whose end is passed with one
  # press; then "終わる".
  set(last 28850)
  math(EXPR first "${play} + 100")
  foreach(frame RANGE ${first} ${last} 6)
    string(APPEND script "${frame}-${frame} pad circle\n")
  endforeach()
  # Now and then the bowler steps right or left while the ball is readied.
  foreach(frame RANGE ${first} ${last} 700)
    math(EXPR until "${frame} + 40")
    string(APPEND script "${frame}-${until} pad rtrigger\n")
  endforeach()
  math(EXPR from "${first} + 350")
  foreach(frame RANGE ${from} ${last} 1100)
    math(EXPR until "${frame} + 30")
    string(APPEND script "${frame}-${until} pad ltrigger\n")
  endforeach()
  add_keys(${last} 200:circle 600:down 660:down 720:circle)
  math(EXPR frames "${last} + 1400")
  math(EXPR detail "${play} + 2400")
  foreach(frame RANGE ${first} ${detail} 50)
    list(APPEND shots --screenshot ${frame}:${DIR}/shot-${frame}.png)
  endforeach()
  foreach(frame RANGE ${detail} ${last} 500)
    list(APPEND shots --screenshot ${frame}:${DIR}/shot-${frame}.png)
  endforeach()
  # The final sheet with the top-score marks, and the title after it.
  math(EXPR sheet "${last} + 50")
  math(EXPR end "${last} + 300")
  list(APPEND shots --screenshot ${sheet}:${DIR}/shot-${sheet}.png --screenshot ${end}:${DIR}/shot-${end}.png)
else()
  # Title, then "設定": "モード" down to "チャレンジ", cross back to the top page, "開始" and "はい".
  add_keys(0 400:circle 600:up 640:circle 740:circle 780:down 820:circle 900:cross 960:down 1000:circle 1060:circle)
  set(play 1060)
  # Tasks are chosen with circle and thrown as above (two misses cost two lives); during the third
  # throw START, down to the quit item and circle lead to the title, and "終わる" leaves.
  math(EXPR first "${play} + 100")
  math(EXPR last "${play} + 1500")
  foreach(frame RANGE ${first} ${last} 16)
    string(APPEND script "${frame}-${frame} pad circle\n")
  endforeach()
  add_keys(${last} 30:start 90:down 150:circle 700:down 760:down 820:circle)
  math(EXPR frames "${last} + 1400")
  foreach(frame RANGE ${first} ${last} 20)
    list(APPEND shots --screenshot ${frame}:${DIR}/shot-${frame}.png)
  endforeach()
endif()
file(WRITE ${DIR}/input.txt "${script}")
run_module(${DISC} ${PROGRAM} log.txt ${frames} "${shots}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
execute_process(COMMAND ${CHECK} ${DIR} ${FORM} RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the run failed its checks")
endif()
if(FORM STREQUAL "TwoPlayers")
  # The same script again gives the same game.
  run_module(${DISC} ${PROGRAM} again.txt ${frames} "")
  file(STRINGS ${DIR}/log.txt first REGEX "^bowling roll ")
  file(STRINGS ${DIR}/again.txt second REGEX "^bowling roll ")
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "a second run of the script bowled a different game")
  endif()
endif()
