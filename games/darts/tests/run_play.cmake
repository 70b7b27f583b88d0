# Runs the installed darts module headless from the demo disc with a generated input script and
# checks its log, screenshots and sound with darts_check.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DRULE -DFORM (Match, PauseQuit or MissingData)
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
# Title: circle on the start entry. The setup pages open on "開始": up to "設定", into the items;
# "対戦人数" up to "CPU対戦"; "ルール" down RULE times from "カウントアップ"; "COM設定" down twice
# to "レベル３"; cross back to the top page, down to "開始", circle and "はい" into play.
set(script "400-403 pad circle\n")
set(keys 600:up 640:circle 740:circle 780:up 820:circle 860:down 900:circle)
if(RULE GREATER 0)
  list(APPEND keys 940:down)
endif()
if(RULE GREATER 1)
  list(APPEND keys 980:down)
endif()
list(APPEND keys 1020:circle 1060:down 1100:circle 1140:down 1180:down 1220:circle 1260:cross 1360:down 1400:circle
                 1460:circle)
headless_keys(script 1 ${keys})
set(play 1460)  # the "はい" press; play opens about 50 vertical blanks later
set(shots --screenshot 380:${DIR}/title.png --screenshot 560:${DIR}/setup.png --screenshot 1440:${DIR}/confirm.png)
if(FORM STREQUAL "Match")
  # The human presses left every 64 vertical blanks (32 frames): the first press of a dart fixes
  # the aim, the next throws with the left gauge's full power 39, off the board. The matches are
  # deterministic and end about 12500 (zero-one), 18900 (count-up) and 22500 (cricket) vertical
  # blanks after "はい"; each run stops some 500 later, past the first game-over screenshot.
  set(length 19400)
  if(RULE EQUAL 1)
    set(length 13000)
  elseif(RULE EQUAL 2)
    set(length 23000)
  endif()
  math(EXPR first "${play} + 100")
  math(EXPR last "${play} + ${length}")
  foreach(frame RANGE ${first} ${last} 64)
    math(EXPR until "${frame} + 1")
    string(APPEND script "${frame}-${until} pad left\n")
  endforeach()
  math(EXPR frames "${last} + 100")
  math(EXPR playShot "${play} + 600")  # a turn of player 0 in the first round
  list(APPEND shots --screenshot ${playShot}:${DIR}/play.png)
  # The result shows for at least 91 frames (182 vertical blanks) before the human's next left
  # press ends it: game-over candidates every 32 vertical blanks over the last 1500 before the run
  # stops, so that several fall inside it wherever in that stretch the match ends.
  math(EXPR first "${last} - 1500")
  foreach(frame RANGE ${first} ${last} 32)
    list(APPEND shots --screenshot ${frame}:${DIR}/over-${frame}.png)
  endforeach()
else()
  # START in the opening flight does nothing; after the banner START, left, circle quit to the
  # title; there down twice and circle leave the module.
  foreach(key 200:start 700:start 740:left 780:circle 1100:down 1160:down 1220:circle)
    string(REPLACE ":" ";" key ${key})
    list(GET key 0 frame)
    list(GET key 1 button)
    math(EXPR frame "${play} + ${frame}")
    math(EXPR until "${frame} + 1")
    string(APPEND script "${frame}-${until} pad ${button}\n")
  endforeach()
  math(EXPR frames "${play} + 2400")
  math(EXPR pauseShot "${play} + 720")
  list(APPEND shots --screenshot ${pauseShot}:${DIR}/pause.png)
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
  execute_process(COMMAND ${CHECK} ${RULE} ${DIR} ${playShot} RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE out)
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
