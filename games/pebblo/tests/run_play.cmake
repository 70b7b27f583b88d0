# Runs the installed dice module headless from the demo disc with a generated input script and
# checks its log and screenshots with pebblo_check.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DFORM (Computer, EightPlayers or MissingData) [-DGENERATOR -DFONT]
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
set(disc ${DISC})
set(program ${PROGRAM})
if(FORM STREQUAL "MissingData")
  # A copy of the module's disc whose archive lacks the bowl and the die.
  set(disc ${DIR}/disc)
  set(module ${disc}/PSP_GAME/USRDIR/pebblo)
  file(MAKE_DIRECTORY ${module}/pspdata ${module}/src)
  file(COPY ${PROGRAM} DESTINATION ${module}/src)
  get_filename_component(name ${PROGRAM} NAME)
  set(program ${module}/src/${name})
  execute_process(COMMAND ${GENERATOR} ${FONT} ${module}/pspdata --without-table-models RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "the disc without table models could not be written")
  endif()
endif()
# Title: circle on "始める". The setup pages open on "開始": up to "設定", into the items.
set(keys 400:circle 600:up 640:circle)
if(FORM STREQUAL "EightPlayers")
  # "対戦人数" down six times to "８人対戦"; "ルール": "親の交代" down to its second value (every
  # round), "振り直し" down twice to "なし" (one throw, so that rounds are short); back to "開始".
  list(APPEND keys 740:circle 780:down 820:down 860:down 900:down 940:down 980:down 1020:circle 1120:down
                   1160:circle 1260:down 1300:circle 1400:down 1440:circle 1540:down 1580:circle 1680:down
                   1720:down 1760:circle 1860:cross 1920:cross 2020:down 2060:circle 2120:circle)
  set(play 2120)
  set(confirm 2090)
else()
  # "対戦人数" up to "CPU対戦"; back to "開始".
  list(APPEND keys 740:circle 780:up 820:circle 900:cross 960:down 1000:circle 1060:circle)
  set(play 1060)
  set(confirm 1030)
endif()
headless_keys(script 1 ${keys})
# Play: the people stake and throw with triangle, circle shortens the waits (and goes on at a
# series end or a shortage).
if(FORM STREQUAL "EightPlayers")
  set(length 16000)
else()
  set(length 5000)
endif()
math(EXPR first "${play} + 200")
math(EXPR last "${play} + ${length}")
foreach(frame RANGE ${first} ${last} 64)
  math(EXPR again "${frame} + 32")
  math(EXPR circle "${frame} + 16")
  string(APPEND script "${frame}-${frame} pad triangle\n${circle}-${circle} pad circle\n${again}-${again} pad triangle\n")
endforeach()
set(frames ${last})
if(NOT FORM STREQUAL "EightPlayers")
  # START until the pause opens (it waits for the windows to settle), down to "やめる", circle; on
  # the title down twice to "終わる" and circle.
  foreach(key 100:start 130:start 160:start 190:start 260:down 320:circle 700:down 760:down 820:circle)
    string(REPLACE ":" ";" key ${key})
    list(GET key 0 frame)
    list(GET key 1 button)
    math(EXPR frame "${last} + ${frame}")
    math(EXPR until "${frame} + 1")
    string(APPEND script "${frame}-${until} pad ${button}\n")
  endforeach()
  math(EXPR frames "${last} + 1400")
endif()
file(WRITE ${DIR}/input.txt "${script}")
# Screenshots are most of a run's time, and only those of the probed states are read: a first run
# without them (its own Memory Stick) tells the checker's plan which display counts of the grid
# fall in those states; the game repeats itself on the same script, so the second run shoots them.
set(every 20)
if(FORM STREQUAL "EightPlayers")
  set(every 100)
endif()
math(EXPR shotFirst "${play} + 300")
file(MAKE_DIRECTORY ${DIR}/plan/ms ${DIR}/plan/host)
headless_play(PROGRAM ${program} DISC ${disc} DIR ${DIR}/plan INPUT ${DIR}/input.txt LOG ${DIR}/plan/log.txt
              FRAMES ${frames} TIMEOUT 560)
execute_process(COMMAND ${CHECK} ${DIR}/plan ${FORM} --plan ${shotFirst} ${last} ${every}
                RESULT_VARIABLE planned OUTPUT_VARIABLE frameList)
if(NOT planned EQUAL 0)
  message(FATAL_ERROR "the screenshots could not be planned")
endif()
# The title, the setup's top page before its first key there, and its start confirmation.
set(shots --screenshot 300:${DIR}/title.png --screenshot 580:${DIR}/setup.png --screenshot ${confirm}:${DIR}/confirm.png)
string(REPLACE "\n" ";" frameList "${frameList}")
foreach(frame ${frameList})
  list(APPEND shots --screenshot ${frame}:${DIR}/shot-${frame}.png)
endforeach()
headless_play(PROGRAM ${program} DISC ${disc} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/log.txt FRAMES ${frames}
              TIMEOUT 560 ARGS ${shots})
file(STRINGS ${DIR}/plan/log.txt plannedStates REGEX "^pebblo state=")
file(STRINGS ${DIR}/log.txt shotStates REGEX "^pebblo state=")
if(NOT plannedStates STREQUAL shotStates)
  message(FATAL_ERROR "the run with screenshots did not repeat the planning run's states")
endif()
headless_check(COMMAND ${CHECK} ${DIR} ${FORM})
if(FORM STREQUAL "MissingData")
  file(READ ${DIR}/log.txt log)
  if(NOT log MATCHES "pebblo: cannot load bowl.qms.psp.qmr")
    message(FATAL_ERROR "the missing bowl was not reported")
  endif()
endif()
