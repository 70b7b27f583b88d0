# Runs the installed block module headless from the demo disc with an input script, its clock fixed
# (the clock seeds the game), and checks its log, screenshots and save data with block_check.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DFORM (GameOver, FullStick, LoadedStick, BadStick, Versus, PauseQuit
#   or MissingData)
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
file(WRITE ${DIR}/settings.ini "clock = 2026-01-10 12:00:00\n")
# Frames are vertical blanks (two per game frame). Every run answers the first start's "no save
# data" question with yes and presses circle on the title's "ＳＴＡＲＴ"; the setup pages open on
# "ＳＴＡＲＴ", whose confirmation opens on "はい".
set(keys)
set(holds)
# Every run passes the setup's top page at vertical blank 600, before its first key there.
set(shots --screenshot 380:${DIR}/title.png --screenshot 600:${DIR}/setup.png)
set(shot 0)
if(FORM STREQUAL "Versus")
  # "ＳＥＴＴＩＮＧ", "ＶＳ ＭＡＮ"; "ＳＴＡＧＥ" up from "ＲＡＮＤＯＭ" to 10 (no blocks); "ＬＩＦＥ" up to 3;
  # cross twice back to the top page, down to "ＳＴＡＲＴ", "はい". Both paddles held at the walls until
  # a side has lost its lives and past the winner's panel; quit; "ＢＡＣＫ"; the title's exit.
  set(keys 650:up 700:circle 800:down 840:down 880:circle 940:circle 1000:up 1040:circle 1100:down 1140:circle
           1200:up 1240:circle 1300:cross 1360:cross 1460:down 1500:circle 1560:circle 3800:down 3860:circle
           4200:down 4260:circle 4500:up 4560:circle)
  set(holds "1600-3700 pad up cross")
  set(frames 5400)
  set(shot 3600)
elseif(FORM STREQUAL "PauseQuit")
  # START in play, up to quit, circle: the confirmation on "いいえ", left to "はい", circle; then
  # "ＢＡＣＫ" and the title's exit.
  set(keys 650:circle 760:circle 1800:start 1900:up 1940:circle 2000:left 2040:circle 2400:down 2460:circle
           2700:up 2760:circle)
  set(frames 3400)
  set(shot 1780)
else()
  # Both paddles held at the walls until the game is over; after the ranking's save, down to quit;
  # then "ＢＡＣＫ" and the title's exit.
  set(keys 650:circle 760:circle 3700:down 3760:circle 4200:down 4260:circle 4500:up 4560:circle)
  set(holds "800-3300 pad up cross")
  set(frames 5400)
  set(shot 2400)
endif()
if(FORM MATCHES "^(LoadedStick|BadStick)$")
  # GameOver's play on a Memory Stick with a ranking saved before: a whole one is taken, one with a
  # line out of range refused; the checker plants it.
  execute_process(COMMAND ${CHECK} plant ${FORM} ${DIR}/ms RESULT_VARIABLE planted)
  if(NOT planted EQUAL 0)
    message(FATAL_ERROR "the ranking could not be planted")
  endif()
endif()
set(script "answer message yes\n400-403 pad circle\n")
if(FORM STREQUAL "FullStick")
  # GameOver's play on a Memory Stick that turns out full when the ranking is saved: "yes" to
  # deleting opens the deletion list, where another game's save is chosen; then the ranking is
  # written again. The start's load takes the first answer of the automatic dialog.
  file(MAKE_DIRECTORY ${DIR}/ms/PSP/SAVEDATA/OTHER00000-00)
  file(WRITE ${DIR}/ms/PSP/SAVEDATA/OTHER00000-00/DATA.BIN "another game's save")
  string(APPEND script "answer savedata-auto ok\nanswer savedata-auto full\nanswer message yes\n"
                       "answer savedata select OTHER00000-00\n")
endif()
headless_keys(script 3 ${keys})
foreach(hold ${holds})
  string(APPEND script "${hold}\n")
endforeach()
file(WRITE ${DIR}/input.txt "${script}")
set(disc ${DISC})
if(FORM STREQUAL "MissingData")
  # A disc with the module, its sheet, sounds and menu picture but none of its models or motions.
  set(disc ${DIR}/disc)
  set(from ${DISC}/PSP_GAME/USRDIR/block)
  set(to ${disc}/PSP_GAME/USRDIR/block)
  file(MAKE_DIRECTORY ${to}/datasrc)
  file(COPY ${from}/src ${from}/pspdata DESTINATION ${to})
  file(COPY ${from}/datasrc/sound ${from}/datasrc/menu DESTINATION ${to}/datasrc)
endif()
if(FORM MATCHES "Stick$")
  # The Memory Stick runs play GameOver's game for its save: its digits are GameOver's to read.
  set(shot 0)
endif()
if(shot GREATER 0)
  list(APPEND shots --screenshot ${shot}:${DIR}/shot.png)
endif()
headless_play(PROGRAM ${PROGRAM} DISC ${disc} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/log.txt FRAMES ${frames}
              TIMEOUT 200 ARGS ${shots})
headless_check(COMMAND ${CHECK} ${FORM} ${DIR} ${shot} ${FONT})
