# Runs the installed shogi module headless from the demo disc with the input scripts of
# shogi_check and checks each run with it.
#   -DPROGRAM (the installed module) -DCHECK (shogi_check) -DDISC -DDIR -DWHOLE -DSUSPENDED -DQUESTIONS
#   -DFORM FirstStart: an empty stick: the auto-save notice, the first save, the title, two help
#          pages, the quit.
#          WholeGame: a custom game against the first opponent played by the sweep to its result;
#          its contact sheet takes screens of the Questions run too (-DQUESTIONS, its folder).
#          WholeGameRepeat: the same run again (after WholeGame, whose folder is -DWHOLE): it must
#          log the same records and leave the same screenshots.
#          Thinking: a custom game played second; R hides the computer's thinking box twice.
#          Questions: the take-back, quit and resign questions answered as their buttons show.
#          Suspend: a game suspended from the menu; its save is checked.
#          Resume: the next start on that stick (after Suspend, whose folder is -DSUSPENDED) continues
#          the game from the save and plays it to its result.
# The real-time clock is fixed in settings.ini, so every run is deterministic.
include(${CMAKE_CURRENT_LIST_DIR}/../../../engine/tests/module_run.cmake)
module_disc(tgShogi)

# runs(SCRIPT_FORM FRAMES SHOT_FIRST DENSE_FIRST NAME...): the runs at once in DIR/NAME, each on its
# own Memory Stick (kept when it exists) with the form's script, a screenshot every 400 frames from
# SHOT_FIRST and every 50 from DENSE_FIRST (where the end of the game is shown). Rasterising a frame
# costs far more than running one, so the shots are few.
function(runs form frames first dense)
  execute_process(COMMAND ${CHECK} script ${form} OUTPUT_VARIABLE script RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "shogi_check wrote no script for ${form}")
  endif()
  set(shots)
  math(EXPR phase "${first} % 400")
  foreach(f RANGE ${first} ${frames} 50)
    math(EXPR coarse "${f} % 400")
    if(f GREATER_EQUAL dense OR coarse EQUAL phase)
      string(APPEND shots " --screenshot ${f}:shot-${f}.png")
    endif()
  endforeach()
  # A form that names its frames (SHOTS, from shogi_check) gets those screenshots only.
  if(DEFINED SHOTS)
    set(shots)
    foreach(f ${SHOTS})
      string(APPEND shots " --screenshot ${f}:shot-${f}.png")
    endforeach()
  endif()
  set(commands)
  foreach(name ${ARGN})
    set(dir ${DIR}/${name})
    file(MAKE_DIRECTORY ${dir}/ms ${dir}/host)
    file(WRITE ${dir}/settings.ini "clock = 2026-03-01 10:00:00\n")
    file(WRITE ${dir}/input.txt "${script}")
    list(APPEND commands COMMAND sh -c "cd ${dir} && exec ${PROGRAM} --headless --disc ${DISC} --ms ms --host host --input input.txt --frames ${frames}${shots} > log.txt 2>&1")
  endforeach()
  execute_process(${commands} RESULTS_VARIABLE results TIMEOUT 500)
  foreach(result ${results})
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${ARGN}: a module ended with ${result}")
    endif()
  endforeach()
endfunction()

function(check form name)
  execute_process(COMMAND ${CHECK} ${form} ${DIR}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "shogi_check found ${failed} failures in ${name}")
  endif()
endfunction()

if(FORM STREQUAL "FirstStart")
  runs(FirstStart 1900 250 250 first)
  file(READ ${DIR}/first/ms/PSP/SAVEDATA/QRTZ40029-11/SAVEINFO.TXT info)
  foreach(line "title=将棋"
               "detail=日本を代表する思考ゲーム。運の要素は一切なし！\\n思考のみのガチンコ勝負が展開される。先の先を\\n読んで打とう。\n")
    string(FIND "${info}" "${line}" at)
    if(at LESS 0)
      message(FATAL_ERROR "SAVEINFO.TXT lacks the line ${line}: ${info}")
    endif()
  endforeach()
  check(FirstStart first)
elseif(FORM STREQUAL "WholeGame")
  runs(WholeGame 13800 250 13200 game)
  # The questions' screens join the whole game's on the contact sheet.
  file(COPY ${QUESTIONS}/ DESTINATION ${DIR}/game/questions FILES_MATCHING PATTERN "shot-*.png")
  check(WholeGame game)
elseif(FORM STREQUAL "WholeGameRepeat")
  # The same game again, compared with the first run's.
  runs(WholeGame 13800 250 13200 again)
  file(STRINGS ${WHOLE}/log.txt first REGEX "^shogi: ")
  file(STRINGS ${DIR}/again/log.txt second REGEX "^shogi: ")
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "the two runs logged different games")
  endif()
  file(GLOB pictures RELATIVE ${WHOLE} ${WHOLE}/*.png)
  foreach(picture ${pictures})
    file(SHA256 ${WHOLE}/${picture} a)
    file(SHA256 ${DIR}/again/${picture} b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "the second run differs in ${picture}")
    endif()
  endforeach()
elseif(FORM STREQUAL "Thinking")
  runs(Thinking 900 750 750 thinking)
  check(Thinking thinking)
elseif(FORM STREQUAL "Questions")
  execute_process(COMMAND ${CHECK} shots Questions OUTPUT_VARIABLE SHOTS OUTPUT_STRIP_TRAILING_WHITESPACE)
  runs(Questions 2500 1000 1000 questions)
  check(Questions questions)
elseif(FORM STREQUAL "Suspend")
  runs(Suspend 4200 3150 4200 suspend)
  check(Suspend suspend)
else()
  # The next start on the stick the suspended game was saved on (-DSUSPENDED, the Suspend run's folder).
  file(COPY ${SUSPENDED}/ms DESTINATION ${DIR}/resume)
  file(READ ${SUSPENDED}/log.txt suspended)
  file(WRITE ${DIR}/resume/suspended-log.txt "${suspended}")
  runs(Resume 3900 250 3000 resume)
  check(Resume resume)
endif()
