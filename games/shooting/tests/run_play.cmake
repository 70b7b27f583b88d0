# Runs the installed shooting module headless from the demo disc with a generated input script and
# checks its log, screenshots, sound and save file with shooting_check.
#   -DPROGRAM -DCHECK -DDISC -DDIR
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
file(WRITE ${DIR}/settings.ini "clock = 2007-04-04 09:30:00\n")
# No save data yet: yes, start anyway. Title: circle on the first entry; setup: circle on
# "シングル", circle on "はい".
set(script "answer message yes\n700-703 pad circle\n1000-1003 pad circle\n1300-1303 pad circle\n")
# Firing and sweeping through the run, 160 vertical blanks a round: right with CIRCLE, TRIANGLE,
# left with SQUARE, TRIANGLE.
foreach(frame RANGE 1400 5560 160)
  math(EXPR b "${frame} + 40")
  math(EXPR c "${frame} + 80")
  math(EXPR d "${frame} + 120")
  math(EXPR e "${frame} + 159")
  string(APPEND script "${frame}-${b} pad right circle\n${b}-${c} pad triangle\n${c}-${d} pad left square\n${d}-${e} pad triangle\n")
endforeach()
# After the result: CIRCLE saves the new record; back on the setup pages down three times to
# "戻る" and circle, to the title.
foreach(key 6000:circle 6400:down 6500:down 6600:down 6700:circle)
  string(REPLACE ":" ";" key ${key})
  list(GET key 0 frame)
  list(GET key 1 button)
  math(EXPR until "${frame} + 3")
  string(APPEND script "${frame}-${until} pad ${button}\n")
endforeach()
file(WRITE ${DIR}/input.txt "${script}")
set(shots --screenshot 380:${DIR}/title.png --screenshot 980:${DIR}/setup.png)
foreach(frame RANGE 1500 2200 10)
  list(APPEND shots --screenshot ${frame}:${DIR}/time-${frame}.png)
endforeach()
foreach(frame RANGE 5400 6000 30)
  list(APPEND shots --screenshot ${frame}:${DIR}/result-${frame}.png)
endforeach()
headless_play(PROGRAM ${PROGRAM} DISC ${DISC} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/log.txt FRAMES 7200
              TIMEOUT 400 ARGS --audio-out ${DIR}/audio.wav ${shots})
# A second start on the same Memory Stick (the sound of a run that hands over is the next
# module's): the record is read back; on the title down twice to "戻る" and circle leave for the
# launcher.
file(WRITE ${DIR}/exit.txt "700-703 pad down\n800-803 pad down\n900-903 pad circle\n")
headless_play(PROGRAM ${PROGRAM} DISC ${DISC} DIR ${DIR} INPUT ${DIR}/exit.txt LOG ${DIR}/exit-log.txt FRAMES 1400
              TIMEOUT 150)
headless_check(COMMAND ${CHECK} ${DIR})
