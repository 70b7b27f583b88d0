# Runs the installed card module headless from the demo disc and checks its log and screenshots.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DFORM (Computer, TwoPlayers, PauseQuit or MissingData)
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)

# A run whose status the caller judges (the missing-data runs end with 1).
function(run disc frames script)
  file(WRITE ${DIR}/input.txt "${script}")
  execute_process(
    COMMAND ${PROGRAM} --headless --disc ${disc} --ms ${DIR}/ms --host ${DIR}/host --argument NORMAL
            --input ${DIR}/input.txt --log ${DIR}/log.txt --frames ${frames} ${ARGN}
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 200)
  set(result ${result} PARENT_SCOPE)
endfunction()

# A disc of the demo disc's files without `missing` (a path under the module's folder): the
# module's own files copied (the archive reader takes no links), the rest linked.
function(disc_without missing)
  file(GLOB_RECURSE files RELATIVE ${DISC} ${DISC}/*)
  foreach(f ${files})
    if(f STREQUAL "PSP_GAME/USRDIR/card/${missing}")
      continue()
    endif()
    get_filename_component(parent ${DIR}/disc/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(f MATCHES "^PSP_GAME/USRDIR/card/")
      file(COPY_FILE ${DISC}/${f} ${DIR}/disc/${f})
    else()
      file(CREATE_LINK ${DISC}/${f} ${DIR}/disc/${f} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# Title: circle on "始める"; the setup screens open on their start entry: circle, "はい".
set(into_battle "400 pad circle\n500 pad circle\n540 pad circle\n")

if(FORM STREQUAL "MissingData")
  # Without the battle archive the shell logs it and comes back to the setup screens.
  disc_without(data/card_psp.arc)
  run(${DIR}/disc 1400 "${into_battle}")
  file(READ ${DIR}/log.txt log)
  if(NOT result EQUAL 0 OR NOT log MATCHES "card: cannot load disc0:/PSP_GAME/USRDIR/card/data/card_psp.arc, back to the setup screens\n.*enterSetupScene: card pages"
     OR log MATCHES "battle starts")
    message(FATAL_ERROR "without the archive (${result}):\n${log}")
  endif()
  # Without a card model the program ends with status 1 naming the file.
  file(REMOVE_RECURSE ${DIR}/disc)
  disc_without(datasrc/m06_card207.qms.psp.qmr)
  run(${DIR}/disc 1400 "${into_battle}")
  file(READ ${DIR}/log.txt log)
  if(NOT result EQUAL 1 OR NOT log MATCHES "card: cannot load the model disc0:/PSP_GAME/USRDIR/card/datasrc/m06_card207.qms.psp.qmr")
    message(FATAL_ERROR "without a model the run ended with ${result}:\n${log}")
  endif()
  return()
endif()

if(FORM STREQUAL "Computer")
  # No button in play; circle under the result banner. Back on the setup pages: "設定",
  # "初期設定", down to "データ削除", circle (the dialog deletes the save the Memory Stick holds),
  # cross to the top page, down twice and circle on "戻る", then up and circle on "終わる". The
  # setup pages are shot before the match, back after it and after the deletion, for the data
  # panel's counts.
  set(script "${into_battle}9700 pad circle\n10400 pad up\n10440 pad circle\n10540 pad down\n10580 pad down\n")
  string(APPEND script "10620 pad down\n10660 pad circle\n10700 pad down\n10740 pad circle\n")
  string(APPEND script "answer savedata select QRTZ40029-08\n10900 pad cross\n11040 pad down\n11080 pad down\n")
  string(APPEND script "11120 pad circle\n11300 pad up\n11340 pad circle\n")
  set(shots title:380 setup:470 timer:1624 gauge:3000 result:9400 after:10300 delete:10720 deleted:11000)
  set(frames 12000)
  # A save of the card game for the deletion to find.
  file(MAKE_DIRECTORY ${DIR}/ms/PSP/SAVEDATA/QRTZ40029-08)
elseif(FORM STREQUAL "TwoPlayers")
  # Settings: "マルチ", "制限なし", "９"; then start. Both players keep pressing, each in turn
  # through their three buttons, so that every input phase gets both choices.
  set(script "400 pad circle\n500 pad up\n540 pad circle\n600 pad circle\n640 pad down\n680 pad circle\n")
  string(APPEND script "740 pad down\n780 pad circle\n820 pad down\n860 pad down\n900 pad circle\n")
  string(APPEND script "960 pad down\n1000 pad circle\n1040 pad down\n1080 pad circle\n1140 pad cross\n")
  string(APPEND script "1200 pad down\n1240 pad circle\n1280 pad circle\n")
  set(p1 left up right)
  set(p2 cross square circle)
  foreach(i RANGE 0 150)
    math(EXPR at "1500 + 40 * ${i}")
    math(EXPR a "${i} % 3")
    math(EXPR b "(${i} / 3) % 3")
    list(GET p1 ${a} one)
    list(GET p2 ${b} two)
    string(APPEND script "${at} pad ${one} ${two}\n")
  endforeach()
  set(shots digits:4000)
  set(frames 6500)
elseif(FORM STREQUAL "PauseQuit")
  # START in the first input phase, down to "quit", circle.
  set(script "${into_battle}1620 pad start\n1700 pad down\n1740 pad circle\n")
  set(shots pause:1720)
  set(frames 2400)
endif()

set(args)
foreach(shot ${shots})
  string(REPLACE ":" ";" parts ${shot})
  list(GET parts 0 name)
  list(GET parts 1 at)
  list(APPEND args --screenshot ${at}:${DIR}/${name}.png)
endforeach()
file(WRITE ${DIR}/input.txt "${script}")
headless_play(PROGRAM ${PROGRAM} DISC ${DISC} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/log.txt FRAMES ${frames}
              TIMEOUT 200 ARGS ${args})
# The record counters live in memory only: the run writes no save data, and the deletion took the
# one it found.
file(GLOB_RECURSE saved LIST_DIRECTORIES true ${DIR}/ms/PSP/SAVEDATA/*)
if(saved)
  message(FATAL_ERROR "save data after the run: ${saved}")
endif()
headless_check(COMMAND ${CHECK} ${DIR} ${FORM} ${shots})
