# Runs the installed mahjong module headless from an empty Memory Stick with an input script and
# checks the run with mahjong_check.
#   -DPROGRAM (the installed module) -DCHECK (mahjong_check) -DDISC -DDIR -DFORM (First, Quick or Custom)
# First: the first-start notice, the title, the help pages and the hand-over to the launcher.
# Quick: the quick course (a game of two wind rounds) through its first hands by circle every 8
# frames and cross 4 frames after; the real-time clock the round seeds from is fixed, so two runs at
# once must log the same hands and write the same save.
# Short: a free game of one wind round played the same way to its final ranking.
# Sounds: the quick course's first hand with its sound recorded.
# Custom: a free game with chosen opponents and rules; in play the pause dialog, the help and
# rules windows, and the pause dialog's way back to the title.
include(${CMAKE_CURRENT_LIST_DIR}/../../../engine/tests/module_run.cmake)
module_disc(tgMajyan)

# keys(VAR FRAME:BUTTON...): one-frame presses.
function(keys var)
  set(text "${${var}}")
  foreach(key ${ARGN})
    string(REPLACE ":" ";" key ${key})
    list(GET key 0 frame)
    list(GET key 1 button)
    string(APPEND text "${frame} pad ${button}\n")
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(script "answer message ok\n")
if(FORM STREQUAL "First")
  # The title, down twice to the help; up on the first page, down past the last, cross back; up
  # wraps the title's cursor to its fourth entry, which hands over.
  keys(script 320:down 340:down 360:circle 520:up 540:down 560:down 580:down 600:down 620:down 640:cross 900:up
       920:circle)
  module_runs("${script}" 1400 game -- --screenshot 300:title.png --screenshot 500:help-1.png --screenshot 530:help-up.png
       --screenshot 550:help-2.png --screenshot 570:help-3.png --screenshot 590:help-4.png --screenshot 610:help-5.png
       --screenshot 630:help-down.png --screenshot 850:back.png)
elseif(FORM STREQUAL "Quick")
  # The title's first entry, the quick course, the first character, the confirmation; then circle
  # every 8 frames and cross 4 frames after, always legal. The computers take their thinking time
  # over every turn, so the run ends in the game's sixth hand; the table is shot in the first.
  keys(script 400:circle 600:circle 800:circle 1000:circle)
  foreach(f RANGE 1200 17000 8)
    math(EXPR cross "${f} + 4")
    keys(script ${f}:circle ${cross}:cross)
  endforeach()
  module_runs("${script}" 17500 game again -- --screenshot 700:config.png --screenshot 4000:table.png)
  file(STRINGS ${DIR}/game/log.txt first REGEX "^mahjong")
  file(STRINGS ${DIR}/again/log.txt second REGEX "^mahjong")
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "the second run logs another game")
  endif()
  foreach(file ms/PSP/SAVEDATA/QRTZ40029-13/DATA.BIN table.png)
    file(SHA256 ${DIR}/game/${file} first)
    file(SHA256 ${DIR}/again/${file} second)
    if(NOT first STREQUAL second)
      message(FATAL_ERROR "the second run differs in ${file}")
    endif()
  endforeach()
elseif(FORM STREQUAL "Short")
  # The free course: character 0, opponents 3, 3 and 4; on the rules the first row's left makes the
  # game one wind round; the confirmation; then as the quick game, until after the final ranking.
  keys(script 400:circle 600:down 620:circle 700:circle 760:right 780:right 800:right 820:circle 840:circle
       860:right 880:circle 900:circle 960:left 1000:circle 1050:circle)
  foreach(f RANGE 1200 14000 8)
    math(EXPR cross "${f} + 4")
    keys(script ${f}:circle ${cross}:cross)
  endforeach()
  module_runs("${script}" 14500 game -- --screenshot 700:config.png)
elseif(FORM STREQUAL "Sounds")
  keys(script 400:circle 600:circle 800:circle 1000:circle)
  foreach(f RANGE 1200 3000 8)
    keys(script ${f}:circle)
  endforeach()
  module_runs("${script}" 3200 game -- --audio-out audio.wav)
else()
  # The free course: character 0; opponents 3, 3 and 4 (a 4 taken back by cross and chosen again);
  # on the rules up and left at the first row (the second left does nothing), then the two-han
  # minimum to its last value; the confirmation.
  keys(script 400:circle 600:down 620:circle 700:circle 760:right 780:right 800:right 820:circle 840:circle
       860:right 880:circle 900:cross 920:circle 940:circle 960:up 980:left 1000:left)
  set(f 1020)
  foreach(i RANGE 16)
    keys(script ${f}:down)
    math(EXPR f "${f} + 10")
  endforeach()
  keys(script 1200:right 1210:right 1220:right 1230:right 1250:circle 1300:circle)
  # In play: the pause dialog and Start again, the help window's two pictures, the rules window;
  # then the pause dialog's leave entry, "yes", and back at the title.
  keys(script 2000:start 2020:start 2100:select 2120:down 2140:select 2200:square 2220:square 2300:start
       2320:circle 2340:up 2360:circle)
  module_runs("${script}" 2700 game -- --screenshot 650:config.png --screenshot 2010:pause.png --screenshot 2110:help-a.png
       --screenshot 2130:help-b.png --screenshot 2210:rules.png --screenshot 2250:after.png --screenshot 2650:end.png)
endif()
file(READ ${DIR}/game/ms/PSP/SAVEDATA/QRTZ40029-13/SAVEINFO.TXT info)
string(FIND "${info}" "title=麻雀" at)
if(at LESS 0)
  message(FATAL_ERROR "SAVEINFO.TXT lacks the title: ${info}")
endif()
string(TOLOWER ${FORM} form)
execute_process(COMMAND ${CHECK} ${form} ${DIR}/game RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "mahjong_check found ${failed} failures")
endif()
