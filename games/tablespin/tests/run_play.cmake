# Runs the installed table-tennis module headless from the demo disc with a generated input script
# and checks its log, screenshots and save data with tablespin_check.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DFORM (SingleMatch or MissingData)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
if(FORM STREQUAL "MissingData")
  # A disc without the module's data: the first model cannot load, the program ends with status 1
  # and says which file failed.
  file(MAKE_DIRECTORY ${DIR}/disc/PSP_GAME/USRDIR/tablespin/pspdata)
  execute_process(
    COMMAND ${PROGRAM} --headless --disc ${DIR}/disc --ms ${DIR}/ms --host ${DIR}/host --argument NORMAL
            --log ${DIR}/log.txt --frames 600
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 500)
  file(READ ${DIR}/log.txt log)
  if(NOT result EQUAL 1 OR NOT log MATCHES "tablespin: cannot load m10_bg01.qms.psp.qmr")
    message(FATAL_ERROR "a disc without data ended with ${result}; log:\n${log}")
  endif()
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
# Times are vertical blanks (two a frame); each key is held for three. Title: circle on "始める".
# The setup pages open on "シングル": down twice to "設定", into "ゲームマッチ", down to
# "５ゲーム"; down to "難易度", down to "難しい"; cross back, up twice to "シングル", circle and
# "はい" into play. START during the serve roulette opens the pause menu, cross closes it.
set(keys 400:circle 600:down 640:down 680:circle 760:circle 820:down 860:circle 920:down 960:circle
         1020:down 1060:circle 1120:cross 1200:up 1240:up 1280:circle 1360:circle 1720:start 1790:cross)
# In play triangle every 200 vertical blanks: it starts 1P's toss, which then falls (a fault)
# before the next press, and it swings at the computer's balls; the computer wins 3-0 some 16000
# vertical blanks after "はい". Then at the title down twice to "終わる" and circle.
foreach(frame RANGE 1600 24000 200)
  list(APPEND keys ${frame}:triangle)
endforeach()
list(APPEND keys 25400:down 25480:down 25560:circle)
# The start-up load finds no save data on the fresh stick and asks whether to go on: yes.
set(script "answer message yes\n")
headless_keys(script 3 ${keys})
file(WRITE ${DIR}/input.txt "${script}")
# The title, the match's opening captions, the pause menu, the rallies of the first game and the
# end of the match with its last game's and its result's captions.
set(shots --screenshot 380:${DIR}/title.png --screenshot 590:${DIR}/setup.png --screenshot 1700:${DIR}/intro.png
          --screenshot 1780:${DIR}/pause.png)
# The name panels sliding in as the match opens.
foreach(frame RANGE 1400 1460 6)
  list(APPEND shots --screenshot ${frame}:${DIR}/slide-${frame}.png)
endforeach()
# The serve roulette, the first server's and the start captions.
foreach(frame RANGE 1820 2220 40)
  list(APPEND shots --screenshot ${frame}:${DIR}/opening-${frame}.png)
endforeach()
set(rallies)
foreach(frame RANGE 2400 4400 40)
  list(APPEND shots --screenshot ${frame}:${DIR}/rally-${frame}.png)
  list(APPEND rallies rally-${frame}.png)
endforeach()
set(ends)
foreach(frame RANGE 15600 18000 100)
  list(APPEND shots --screenshot ${frame}:${DIR}/end-${frame}.png)
  list(APPEND ends end-${frame}.png)
endforeach()
# The start-up load's Memory Stick notice, between the load dialog and the no-data question.
set(notices)
foreach(frame RANGE 80 110 2)
  list(APPEND shots --screenshot ${frame}:${DIR}/notice-${frame}.png)
  list(APPEND notices notice-${frame}.png)
endforeach()
headless_play(PROGRAM ${PROGRAM} DISC ${DISC} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/log.txt FRAMES 26400
              TIMEOUT 500 ARGS ${shots})
headless_check(COMMAND ${CHECK} ${DIR} ${rallies} -- ${ends} -- ${notices})
# The save on leaving play, then "終わる": the hand-over to the launcher with the empty argument.
file(READ ${DIR}/log.txt log)
foreach(pattern "2P勝ち" "-------- TsStartSave data ------------" "------ psptablespin end -------"
                "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"")
  string(FIND "${log}" "${pattern}" at)
  if(at LESS 0)
    message(FATAL_ERROR "missing from the log in its place: ${pattern}")
  endif()
  string(SUBSTRING "${log}" ${at} -1 log)
endforeach()
