# Runs the installed number puzzle module headless from the demo disc twice with the same clock
# (so the same seed and board): the first run logs the dealt board, from which digito_check writes
# the second run's input (a correct a-a= and a missed r-s=); the second plays until the clock ends
# the run, quits from the result menu and the title, and digito_check verifies it.
# Challenge: the setup pages choose CHALLENGE, continued from the stored problem (the top page and
# the start question shot on the way); the test's solver joins problem 1's digits into 0, the next
# problem is dealt, and the pause menu quits.
# Controls: the title's "操作説明", RIGHT held across the slide, LEFT back, cross to the title and
# out through "終わる".
#   -DPROGRAM -DCHECK -DDISC -DDIR -DRUN (Endless, Challenge or Controls)
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
file(WRITE ${DIR}/settings.ini "clock = 2026-01-01 10:20:30\n")
if(RUN STREQUAL "Controls")
  file(WRITE ${DIR}/input.txt "answer message yes\n380-381 pad down\n420-421 pad circle\n600-660 pad right\n"
                              "760-761 pad left\n900-901 pad cross\n1040-1041 pad down\n1080-1081 pad circle\n")
  headless_play(PROGRAM ${PROGRAM} DISC ${DISC} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/log.txt FRAMES 1300
                TIMEOUT 120 ARGS --screenshot 540:${DIR}/controls.png --screenshot 620:${DIR}/sliding.png
                --screenshot 700:${DIR}/howto.png --screenshot 860:${DIR}/back.png --screenshot 541:${DIR}/pulse0.png
                --screenshot 551:${DIR}/pulse1.png --screenshot 561:${DIR}/pulse2.png --screenshot 571:${DIR}/pulse3.png)
  headless_check(COMMAND ${CHECK} verify-controls ${DIR})
  return()
endif()
# No save data yet: "はい" to starting without; title circle; setup on its start entry, circle and
# "はい" into play, which opens about 650 vertical blanks later.
set(menus "answer message yes\n400-403 pad circle\n600-601 pad circle\n700-701 pad circle\n")
set(start 1600)
if(RUN STREQUAL "Challenge")
  # Up to the settings, CHALLENGE, CONTINUE; back on the top page down to the start entry.
  set(menus "answer message yes\n400-403 pad circle\n600-601 pad up\n660-661 pad circle\n760-761 pad down\n820-821 pad circle\n920-921 pad circle\n1020-1021 pad down\n1080-1081 pad circle\n1180-1181 pad circle\n")
  set(start 2200)
endif()
file(WRITE ${DIR}/input1.txt "${menus}")
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DISC} --ms ${DIR}/ms --host ${DIR}/host --argument NORMAL
          --input ${DIR}/input1.txt --log ${DIR}/log1.txt --frames ${start}
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
file(READ ${DIR}/log1.txt log)
if(NOT result EQUAL 0 OR NOT log MATCHES "digito play\n")
  message(FATAL_ERROR "the first run ended with ${result} before play started:\n${log}")
endif()
set(plan plan)
if(RUN STREQUAL "Challenge")
  set(plan plan-challenge)
endif()
execute_process(COMMAND ${CHECK} ${plan} ${DIR}/log1.txt ${start} ${DIR}/play.txt
                RESULT_VARIABLE planned OUTPUT_VARIABLE digits OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT planned EQUAL 0)
  message(FATAL_ERROR "no plan from the dealt board")
endif()
string(REPLACE " " ";" digits "${digits}")
file(READ ${DIR}/play.txt play)
if(RUN STREQUAL "Challenge")
  # About 1200 vertical blanks after the answer problem 2 is in play: a screenshot, then START,
  # up to quit, circle (an unranked run quits without asking).
  math(EXPR shot "${start} + 1300")
  math(EXPR pause "${start} + 1400")
  set(tail "")
  foreach(key 0:start 40:up 80:circle)
    string(REPLACE ":" ";" key ${key})
    list(GET key 0 frame)
    list(GET key 1 button)
    math(EXPR frame "${pause} + ${frame}")
    math(EXPR until "${frame} + 1")
    string(APPEND tail "${frame}-${until} pad ${button}\n")
  endforeach()
  file(REMOVE_RECURSE ${DIR}/ms ${DIR}/host)
  file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
  file(WRITE ${DIR}/input.txt "${menus}${play}${tail}")
  math(EXPR frames "${pause} + 600")
  execute_process(
    COMMAND ${PROGRAM} --headless --disc ${DISC} --ms ${DIR}/ms --host ${DIR}/host --argument NORMAL
            --input ${DIR}/input.txt --log ${DIR}/log.txt --frames ${frames} --screenshot ${shot}:${DIR}/question.png
            --screenshot 1010:${DIR}/setup.png --screenshot 1130:${DIR}/confirm.png
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 300)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with ${result}")
  endif()
  headless_check(COMMAND ${CHECK} verify-challenge ${DIR})
  return()
endif()
# The clock runs 5400 frames from play (10800 vertical blanks) plus the bonus; the result menu
# opens after the panels have flown away: down to quit, circle; on the setup pages up twice to the
# rankings, circle, circle on ENDLESS (the run's entry is the newest), cross twice back to the top
# page, down three times to the back entry, circle; on the title down twice to "終わる", circle.
math(EXPR over "${start} + 11600")
set(tail "")
foreach(key 0:down 40:circle 200:up 240:up 280:circle 360:circle 440:cross 480:cross 560:down 600:down 640:down
            680:circle 840:down 880:down 920:circle)
  string(REPLACE ":" ";" key ${key})
  list(GET key 0 frame)
  list(GET key 1 button)
  math(EXPR frame "${over} + ${frame}")
  math(EXPR until "${frame} + 1")
  string(APPEND tail "${frame}-${until} pad ${button}\n")
endforeach()
file(REMOVE_RECURSE ${DIR}/ms ${DIR}/host)
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
file(WRITE ${DIR}/input.txt "${menus}${play}${tail}")
math(EXPR frames "${over} + 1400")
math(EXPR ranking "${over} + 400")
math(EXPR shot "${start} - 10")
# The answer marks: 24 vertical blanks (12 frames of the 15 a mark stands) after each equals.
string(REGEX MATCHALL "([0-9]+)-[0-9]+ pad triangle" equals "${play}")
list(GET equals 0 correct)
list(GET equals 1 miss)
string(REGEX REPLACE "-.*" "" correct "${correct}")
string(REGEX REPLACE "-.*" "" miss "${miss}")
math(EXPR correct "${correct} + 24")
math(EXPR miss "${miss} + 24")
math(EXPR result "${over} - 20")  # the result menu, open before the first key
headless_play(PROGRAM ${PROGRAM} DISC ${DISC} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/log.txt FRAMES ${frames}
              TIMEOUT 500 ARGS --screenshot 380:${DIR}/title.png --screenshot 590:${DIR}/setup.png
              --screenshot ${shot}:${DIR}/play.png
              --screenshot ${correct}:${DIR}/correct.png --screenshot ${miss}:${DIR}/miss.png
              --screenshot ${result}:${DIR}/result.png --screenshot ${ranking}:${DIR}/ranking.png)
list(GET digits 0 a)
list(GET digits 1 r)
list(GET digits 2 s)
headless_check(COMMAND ${CHECK} verify ${DIR} ${a} ${r} ${s} ${DIR}/play.png)
