# Runs the installed bowling module headless from the demo disc with a generated input script and
# checks its log and screenshots with bowling_check.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DFORM (TwoPlayers, Challenge, MissingMedia or MissingData)
#   [-DGENERATOR -DFONT]
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)

# The game, run with the script, its log in ${DIR}/${name}, ending with `status`.
function(run_module disc program name frames status shots)
  headless_play(PROGRAM ${program} DISC ${disc} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/${name} FRAMES ${frames}
                TIMEOUT 560 STATUS ${status} ARGS ${shots})
endfunction()

# A disc of its own for the module, written by the generator with its further words.
function(own_disc)
  set(module ${DIR}/disc/PSP_GAME/USRDIR/bowling)
  file(MAKE_DIRECTORY ${module}/pspdata ${module}/src)
  file(COPY ${PROGRAM} DESTINATION ${module}/src)
  get_filename_component(name ${PROGRAM} NAME)
  execute_process(COMMAND ${GENERATOR} ${FONT} ${module}/pspdata ${ARGN} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "the module's own disc could not be written")
  endif()
  set(DISC ${DIR}/disc PARENT_SCOPE)
  set(PROGRAM ${module}/src/${name} PARENT_SCOPE)
endfunction()

if(FORM STREQUAL "MissingData")
  # A copy of the module's disc whose archive lacks the pin: the load ends the program with status
  # 1 and names the file.
  own_disc(--without-pin)
  file(WRITE ${DIR}/input.txt "")
  run_module(${DISC} ${PROGRAM} log.txt 600 1 "")
  file(READ ${DIR}/log.txt log)
  if(NOT log MATCHES "bowling: cannot load m08_pin_a.qms.psp.qmr")
    message(FATAL_ERROR "a disc without the pin did not name it; log:\n${log}")
  endif()
  return()
endif()

# The challenge records its sound: on a disc holding only this module the closing hand-over is
# refused, so the recording keeps the game's sound rather than the launcher's.
if(FORM MATCHES "^(Challenge|MissingMedia)$")
  own_disc()
endif()
if(FORM STREQUAL "MissingMedia")
  # The challenge on a disc without the display's first parts picture, the music and the gutter's
  # effect: the game plays on, that picture untextured, those sounds silent.
  file(REMOVE ${DIR}/disc/PSP_GAME/USRDIR/bowling/pspdata/m08_parts.gim
              ${DIR}/disc/PSP_GAME/USRDIR/bowling/pspdata/Bowl_BGM.tnd
              ${DIR}/disc/PSP_GAME/USRDIR/bowling/pspdata/xbse02.tnd)
endif()

set(script "")
set(shots "")
if(FORM STREQUAL "TwoPlayers")
  # Title: circle on "始める"; the setup pages open on "開始" with two players: circle and "はい".
  headless_keys(script 1 400:circle 600:circle 660:circle)
  set(shots --screenshot 380:${DIR}/title.png --screenshot 580:${DIR}/setup.png)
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
  headless_keys(script 1 ${last}+200:circle ${last}+600:down ${last}+660:down ${last}+720:circle)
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
  headless_keys(script 1 400:circle 600:up 640:circle 740:circle 780:down 820:circle 900:cross 960:down 1000:circle
                        1060:circle)
  # The title, the setup's top page and the item page with "チャレンジ" chosen.
  set(shots --screenshot 380:${DIR}/title.png --screenshot 580:${DIR}/setup.png --screenshot 800:${DIR}/setup-mode.png)
  set(play 1060)
  # Tasks are chosen with circle and thrown as above (two misses cost two lives); during the third
  # throw START, down to the quit item and circle lead to the title, and "終わる" leaves.
  math(EXPR first "${play} + 100")
  math(EXPR last "${play} + 1500")
  foreach(frame RANGE ${first} ${last} 16)
    string(APPEND script "${frame}-${frame} pad circle\n")
  endforeach()
  headless_keys(script 1 ${last}+30:start ${last}+90:down ${last}+150:circle ${last}+700:down ${last}+760:down
                        ${last}+820:circle)
  math(EXPR frames "${last} + 1400")
  foreach(frame RANGE ${first} ${last} 20)
    list(APPEND shots --screenshot ${frame}:${DIR}/shot-${frame}.png)
  endforeach()
  list(APPEND shots --audio-out ${DIR}/audio.wav)
endif()
file(WRITE ${DIR}/input.txt "${script}")
run_module(${DISC} ${PROGRAM} log.txt ${frames} 0 "${shots}")
headless_check(COMMAND ${CHECK} ${DIR} ${FORM})
if(FORM STREQUAL "TwoPlayers")
  # The same script again gives the same game.
  run_module(${DISC} ${PROGRAM} again.txt ${frames} 0 "")
  file(STRINGS ${DIR}/log.txt first REGEX "^bowling roll ")
  file(STRINGS ${DIR}/again.txt second REGEX "^bowling roll ")
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "a second run of the script bowled a different game")
  endif()
endif()
