# Runs the installed daifugo module headless from the demo disc with an input script and checks the
# run with daifugo_check.
#   -DPROGRAM (the installed module) -DCHECK (daifugo_check) -DDISC -DDIR -DFORM (Quick or Custom)
# Quick: one script plays the match whatever happens, closes the game-over board and leaves through
# the title's last item, with a screenshot every 250 frames (the checker takes those that show a
# logged hand). The run is deterministic (the real-time clock is fixed in settings.ini): it runs
# twice at once, and both runs must leave identical screenshots and saves.
# Custom: the help pages, then a custom match of three games on chosen opponents and house rules,
# with a look at the controls and the house rules before it is played by the same sweep; the save
# stays the first run's 0. Its screens around the match go on a contact sheet of their own.
include(${CMAKE_CURRENT_LIST_DIR}/../../engine/tests/module_run.cmake)
module_disc(tgDaifugo)

# The sweep, whatever happens: up, circle and right over the fourteen slots (choosing, playing,
# giving), then triangle (passing) and circle (going on after a result, closing the game over).
# UP moves nothing in play; on the title it goes to the last item, which the next circle takes.
function(sweep var first last)
  set(text "${${var}}")
  set(f ${first})
  while(f LESS last)
    foreach(slot RANGE 13)
      foreach(button up circle right)
        string(APPEND text "${f} pad ${button}\n")
        math(EXPR f "${f} + 2")
      endforeach()
    endforeach()
    foreach(button triangle circle)
      string(APPEND text "${f} pad ${button}\n")
      math(EXPR f "${f} + 2")
    endforeach()
  endwhile()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(script "answer message ok\n")
if(FORM STREQUAL "Quick")
  # Logos (circle skips the second), the first-run notice, the title's first item, the quick game,
  # the first character, the confirmation; then the sweep.
  set(begin 1700)
  foreach(frame 500 1000 1200 1300 1400)
    press(script ${frame} circle)
  endforeach()
else()
  # The help from the title: down past the last page, cross back. Then a custom game: opponents
  # ハジメ, アサミ and ササキ (the cursor's first three), and on the rules page 3 games, the
  # eight-cut, both locks, the eleven-back, the capital fall and the ascending seat order (two
  # jokers are the default); the confirmation.
  set(begin 3384)
  foreach(key 500:circle 1000:down 1010:down 1020:circle 1200:down 1220:down 1240:down 1260:down 1280:down
          1300:cross 1600:circle 1800:down 1820:circle 1900:circle 2000:circle 2010:right 2020:circle
          2030:right 2040:circle 2100:circle 2200:left)
    string(REPLACE ":" ";" key ${key})
    list(GET key 0 frame)
    list(GET key 1 button)
    press(script ${frame} ${button})
  endforeach()
  set(f 2210)
  # Rows reached by DOWN presses ten frames apart; LEFT lowers a row's choice.
  foreach(step down down down down down down down down down left down down down down left down left down left
          down left down down left left circle)
    press(script ${f} ${step})
    math(EXPR f "${f} + 10")
  endforeach()
  press(script 3000 circle)
  # In play, before the sweep: SELECT shows the controls and cross closes them, square shows the
  # house rules and cross closes them. The table waits meanwhile (84 frames of the deal), so the
  # sweep, the match and its screenshots all come 84 frames later than they would without.
  foreach(key 3200:select 3240:cross 3250:square 3290:cross)
    string(REPLACE ":" ";" key ${key})
    list(GET key 0 frame)
    list(GET key 1 button)
    press(script ${frame} ${button})
  endforeach()
endif()
set(frames 33000)
if(FORM STREQUAL "Quick")
  sweep(script ${begin} ${frames})
else()
  # The custom match ends at frame 20330 (the run is deterministic): the sweep closes its game-over
  # board and stops before the title opens, where up and circle then take the last item (the sweep
  # on the title would open whichever item its presses happen to meet first). A change in the
  # computer's play moves the match's end: set the sweep's end again from the log's "match over".
  sweep(script ${begin} 20374)
  press(script 20584 up)
  press(script 20614 circle)
endif()
set(shots)
set(again_options)  # the repeat run shoots every fourth of them: enough to show it draws the same
set(first_shot 1800)
if(NOT FORM STREQUAL "Quick")
  set(first_shot 1884)  # the custom match's moments, after the look at the controls and rules
endif()
foreach(f RANGE ${first_shot} ${frames} 250)
  list(APPEND shots --screenshot ${f}:shot-${f}.png)
  math(EXPR fourth "(${f} - 1800) % 1000")
  if(fourth EQUAL 0)
    list(APPEND again_options --screenshot ${f}:shot-${f}.png)
  endif()
endforeach()
if(FORM STREQUAL "Quick")
  list(APPEND shots --screenshot 150:logo-1.png --screenshot 440:logo-2.png)
  module_runs("${script}" ${frames} game again -- ${shots})
else()
  # The screens around the match, for their own contact sheet.
  foreach(shot 990:menu-1-title 1150:menu-2-help1 1210:menu-3-help2 1230:menu-4-help3 1250:menu-5-help4
          1270:menu-6-help5 1750:menu-7-mode 1880:menu-8-character 2050:menu-9-opponents 2180:menu-10-rules
          2600:menu-11-confirm 3230:menu-12-controls 3280:menu-13-houserules)
    string(REPLACE ":" ";" shot ${shot})
    list(GET shot 0 frame)
    list(GET shot 1 name)
    list(APPEND shots --screenshot ${frame}:${name}.png)
  endforeach()
  module_runs("${script}" ${frames} game -- ${shots})
endif()
file(GLOB pictures RELATIVE ${DIR}/again ${DIR}/again/*.png)
if(NOT FORM STREQUAL "Quick")
  set(pictures)  # one run only
endif()
foreach(picture ${pictures} ms/PSP/SAVEDATA/QRTZ40029-15/DATA.BIN)
  if(NOT FORM STREQUAL "Quick")
    break()
  endif()
  if(NOT EXISTS ${DIR}/again/${picture} OR NOT EXISTS ${DIR}/game/${picture})
    message(FATAL_ERROR "a run lacks ${picture}")
  endif()
  file(SHA256 ${DIR}/game/${picture} first)
  file(SHA256 ${DIR}/again/${picture} second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "the second run differs in ${picture}")
  endif()
endforeach()
file(READ ${DIR}/game/ms/PSP/SAVEDATA/QRTZ40029-15/SAVEINFO.TXT info)
string(FIND "${info}" "title=大富豪" at)
if(at LESS 0)
  message(FATAL_ERROR "SAVEINFO.TXT lacks the title: ${info}")
endif()
string(TOLOWER ${FORM} form)
execute_process(COMMAND ${CHECK} ${form} ${DIR}/game RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "daifugo_check found ${failed} failures")
endif()
