# Runs the installed reversi module headless from the demo disc with an input script and checks the
# run with reversi_check.
#   -DPROGRAM (the installed module) -DCHECK (reversi_check) -DDISC -DDIR -DFORM (Quick, Custom or Random)
# Quick: a probe run finds the frame at which the scripted game ends (the run is deterministic: the
# real-time clock is fixed in settings.ini); the final script plays the same game, closes the
# result, waits for the title and leaves for the launcher. It runs twice, and both runs must leave
# identical screenshots and saves; a later start shows the best score on the title.
include(${CMAKE_CURRENT_LIST_DIR}/../../engine/tests/module_run.cmake)
module_disc(tgReversi)

# presses(var FRAME:BUTTON...): one press each.
function(presses var)
  set(text "${${var}}")
  foreach(key ${ARGN})
    string(REPLACE ":" ";" key ${key})
    list(GET key 0 frame)
    list(GET key 1 button)
    press(text ${frame} ${button})
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The sweep: from frame FIRST to LAST the cursor goes over every square, circle on each.
function(sweep var first last)
  set(text "${${var}}")
  set(f ${first})
  while(f LESS last)
    foreach(row RANGE 7)
      foreach(col RANGE 7)
        if(f LESS last)
          string(APPEND text "${f} pad circle\n")
          math(EXPR f "${f} + 2")
          string(APPEND text "${f} pad right\n")
          math(EXPR f "${f} + 2")
        endif()
      endforeach()
      if(f LESS last)
        string(APPEND text "${f} pad down\n")
        math(EXPR f "${f} + 2")
      endif()
    endforeach()
  endwhile()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# run(NAME SCRIPT FRAMES [screenshot options...]): one run in DIR/NAME with its own Memory Stick.
function(run name script frames)
  set(dir ${DIR}/${name})
  file(MAKE_DIRECTORY ${dir}/ms ${dir}/host)
  file(WRITE ${dir}/settings.ini "clock = 2026-03-01 10:00:00\n")
  file(WRITE ${dir}/input.txt "${script}")
  execute_process(
    COMMAND ${PROGRAM} --headless --disc ${DISC} --ms ${dir}/ms --host ${dir}/host --input ${dir}/input.txt
            --frames ${frames} ${ARGN}
    WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
  file(WRITE ${dir}/log.txt "${out}${err}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: the module ended with ${result}")
  endif()
endfunction()

# Logos (circle skips the second), the first-run notice, the title's first item.
set(opening "answer message ok\n")
press(opening 500 circle)
press(opening 1000 circle)

if(FORM STREQUAL "Random")
  # A custom game against ハジメ (the cursor's first character): order second, board colour 3,
  # hints on; the sweep plays it to its end and closes the result. The sweep runs on at the title
  # after it, so the check reads the log up to the title's menu after the result.
  presses(opening 1200:down 1230:circle 1300:circle 1400:circle 1440:right 1460:down 1470:down 1480:right
          1490:right 1500:right 1520:down 1530:down 1540:left 1560:circle 1600:circle)
  sweep(opening 1800 7000)
  run(game "${opening}" 7000)
  file(READ ${DIR}/game/log.txt log)
  string(FIND "${log}" ": result " result)
  if(result LESS 0)
    message(FATAL_ERROR "the game never ended:\n${log}")
  endif()
  string(SUBSTRING "${log}" ${result} -1 after)
  string(FIND "${after}" "title: menu open" title)
  if(title LESS 0)
    message(FATAL_ERROR "no title after the result:\n${after}")
  endif()
  math(EXPR cut "${result} + ${title}")
  string(SUBSTRING "${log}" 0 ${cut} log)
  file(WRITE ${DIR}/game/log.txt "${log}")
  execute_process(COMMAND ${CHECK} random ${DIR}/game RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "reversi_check found ${failed} failures")
  endif()
elseif(FORM STREQUAL "Quick")
  # The quick game: play mode 0, the first character, the confirmation.
  press(opening 1200 circle)
  press(opening 1300 circle)
  press(opening 1400 circle)
  set(probe "${opening}")
  sweep(probe 1700 9000)
  run(probe "${probe}" 9000)
  file(READ ${DIR}/probe/log.txt log)
  string(REGEX MATCH "reversi ([0-9]+): result" found "${log}")
  if(NOT found)
    message(FATAL_ERROR "the probe run never ended its game:\n${log}")
  endif()
  set(end ${CMAKE_MATCH_1})
  set(script "${opening}")
  sweep(script 1700 ${end})
  math(EXPR close "${end} + 30")
  math(EXPR up "${end} + 600")
  math(EXPR leave "${end} + 640")
  math(EXPR frames "${end} + 1200")
  press(script ${close} circle)
  press(script ${up} up)
  press(script ${leave} circle)
  set(shots)
  math(EXPR last "${end} - 10")
  foreach(f RANGE 1800 ${last} 150)
    list(APPEND shots --screenshot ${f}:shot-${f}.png)
  endforeach()
  math(EXPR resultShot "${end} + 10")
  math(EXPR savingShot "${end} + 48")
  math(EXPR titleShot "${end} + 590")
  math(EXPR dialogShot "${end} + 38")  # the system's save dialog with the save's title and detail
  list(APPEND shots --screenshot ${resultShot}:result.png --screenshot ${savingShot}:saving.png
       --screenshot ${dialogShot}:save-dialog.png
       --screenshot ${titleShot}:title.png --screenshot 150:logo-1.png --screenshot 440:logo-2.png)
  run(game "${script}" ${frames} ${shots})
  run(again "${script}" ${frames} ${shots})
  file(GLOB pictures RELATIVE ${DIR}/game ${DIR}/game/*.png)
  # Compared by digest within this script: a process per file cost more than the runs' checks.
  foreach(picture ${pictures} ms/PSP/SAVEDATA/QRTZ40029-12/DATA.BIN)
    if(NOT EXISTS ${DIR}/again/${picture})
      message(FATAL_ERROR "the second run lacks ${picture}")
    endif()
    file(SHA256 ${DIR}/game/${picture} first)
    file(SHA256 ${DIR}/again/${picture} second)
    if(NOT first STREQUAL second)
      message(FATAL_ERROR "the second run differs in ${picture}")
    endif()
  endforeach()
  file(READ ${DIR}/game/ms/PSP/SAVEDATA/QRTZ40029-12/SAVEINFO.TXT info)
  string(FIND "${info}" "title=リバーシ" at)
  if(at LESS 0)
    message(FATAL_ERROR "SAVEINFO.TXT lacks the title: ${info}")
  endif()
  execute_process(COMMAND ${CHECK} quick ${DIR}/game RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "reversi_check found ${failed} failures")
  endif()
  # A later start on that Memory Stick: no first-run notice, the title shows the best score and
  # plays its tune; then the title's network item and JOIN on its page.
  file(COPY ${DIR}/game/ms DESTINATION ${DIR}/later)
  set(later "")
  presses(later 400:circle 960:down 980:circle 1170:down)
  run(later "${later}" 1200 --screenshot 950:title.png --screenshot 1190:network.png --audio-out audio.wav)
  file(COPY_FILE ${DIR}/game/log.txt ${DIR}/later/game.log)
  execute_process(COMMAND ${CHECK} title ${DIR}/later RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the later start: the title or the network page is wrong")
  endif()
else()
  # The custom game: play mode 1; ササキ (five to the right); order second (left at the first value
  # does nothing, right once), board colour 3, hints on; the confirmation. In play the menu's quit
  # question ends the game.
  # Circle in the first logo's hold changes nothing. After the game the title's help item: up on
  # the first page and down on the last do nothing; cross returns to the title.
  press(opening 150 circle)
  presses(opening 1200:down 1230:circle 1300:circle 1330:right 1340:right 1350:right 1360:right 1370:right
          1400:circle 1430:left 1440:right 1460:down 1470:down 1480:right 1490:right 1500:right
          1520:down 1530:down 1540:left 1560:circle 1600:circle
          2052:select 2064:cross 2074:select 2084:select 2115:start 2125:start 2140:circle 2160:up 2190:circle
          2700:down 2730:down 2760:circle 3000:up 3030:down 3060:down 3090:down 3120:down 3150:down
          3180:cross 3600:up 3630:circle)
  # SELECT opens the controls picture, cross closes it; SELECT opens and closes it again. A suspend
  # opens the menu through the power callback; START closes it and opens it again.
  string(APPEND opening "2100 suspend\n2102 resume\n")
  run(game "${opening}" 4200 --screenshot 2000:hints.png --screenshot 2002:shot-2002.png
      --screenshot 2058:controls.png --screenshot 2070:board-1.png --screenshot 2080:controls-2.png
      --screenshot 2090:board-2.png --screenshot 2110:menu.png --screenshot 2120:closed.png --screenshot 2135:reopened.png
      --screenshot 1900:shot-1900.png --screenshot 2050:shot-2050.png --screenshot 3010:help.png
      # The screens around the game, for their own contact sheet.
      --screenshot 900:menu-1-title.png --screenshot 1220:menu-2-mode.png --screenshot 1290:menu-3-character.png
      --screenshot 1390:menu-4-opponent.png --screenshot 1550:menu-5-options.png --screenshot 1590:menu-6-confirm.png
      --screenshot 2058:menu-7-controls.png --screenshot 2110:menu-8-menu.png --screenshot 3010:menu-9-help1.png
      --screenshot 3045:menu-10-help2.png --screenshot 3075:menu-11-help3.png --screenshot 3105:menu-12-help4.png
      --screenshot 3135:menu-13-help5.png)
  execute_process(COMMAND ${CHECK} custom ${DIR}/game RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "reversi_check found ${failed} failures")
  endif()
  file(READ ${DIR}/game/log.txt log)
  foreach(pattern "reversi: logo 1 held 180 frames" "reversi: logo 2 held ([6-9][0-9]|1[0-7][0-9]) frames"
          "reversi: help page 2\n[^\n]*reversi: help page 3\n[^\n]*reversi: help page 4\n[^\n]*reversi: help page 5\n")
    string(REGEX MATCH "${pattern}" found "${log}")
    if(NOT found)
      message(FATAL_ERROR "missing from the log: ${pattern}")
    endif()
  endforeach()
  foreach(pattern "help page 1" "help page 6" "file is not found")
    string(FIND "${log}" "${pattern}" at)
    if(at GREATER -1)
      message(FATAL_ERROR "unexpected in the log: ${pattern}")
    endif()
  endforeach()
endif()
