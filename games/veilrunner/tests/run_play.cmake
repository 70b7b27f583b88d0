# Runs the installed ninja module headless from the demo disc and checks its log and screenshots.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DFORM (NoInput or MissingData)
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)

# The module on `disc` with the input script, ending with `status`; ARGN (screenshots) follow.
function(run disc frames status script)
  file(WRITE ${DIR}/input.txt "${script}")
  headless_play(PROGRAM ${PROGRAM} DISC ${disc} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/log.txt FRAMES ${frames}
                TIMEOUT 200 STATUS ${status} ARGS ${ARGN})
endfunction()

# A disc holding only this module, its files copied (the archive reader takes no links), without
# `missing` (a path under the module's folder, or "" for none). No launcher is on it, so the
# closing hand-over is refused and a recording keeps this module's sound to the end.
function(own_disc missing)
  file(REMOVE_RECURSE ${DIR}/disc)
  file(GLOB_RECURSE files RELATIVE ${DISC} ${DISC}/PSP_GAME/USRDIR/veilrunner/*)
  foreach(f ${files})
    if(NOT f STREQUAL "PSP_GAME/USRDIR/veilrunner/${missing}")
      get_filename_component(parent ${DIR}/disc/${f} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(COPY_FILE ${DISC}/${f} ${DIR}/disc/${f})
    endif()
  endforeach()
endfunction()

# Title: circle on "始める"; the setup screens open on their start entry (easy): circle, "はい".
set(into_battle "")
headless_keys(into_battle 0 400:circle 500:circle 540:circle)

if(FORM STREQUAL "MissingData")
  # Without the battle archive the shell logs it and comes back to the setup screens.
  own_disc(data/veil_psp.arc)
  run(${DIR}/disc 1600 0 "${into_battle}")
  file(READ ${DIR}/log.txt log)
  if(NOT log MATCHES "veil: cannot load disc0:/PSP_GAME/USRDIR/veilrunner/data/veil_psp.arc, back to the setup screens\n.*enterSetupScene: veilrunner pages"
     OR log MATCHES "prologue starts")
    message(FATAL_ERROR "without the archive:\n${log}")
  endif()
  # Without a battle model the program ends with status 1 naming the file.
  own_disc(datasrc/btl/c02.qms.psp.qmr)
  headless_keys(into_battle 0 900:circle)
  run(${DIR}/disc 1800 1 "${into_battle}")
  file(READ ${DIR}/log.txt log)
  if(NOT log MATCHES "veil: cannot load the model disc0:/PSP_GAME/USRDIR/veilrunner/datasrc/btl/c02.qms.psp.qmr")
    message(FATAL_ERROR "without a model:\n${log}")
  endif()
  return()
endif()

# NoInput: circle in the prologue's fade-in (ignored) and once it shows (fade-out); no hole
# button in the battle, which is lost about vcount 5318; circle in the result before its frame
# 120; then down and circle back to the title; down and circle on "操作説明", cross back from the
# how-to-play page; down and circle on "終わる".
# The run records its sound on a disc of its own, where the hand-over to the launcher is refused.
set(script "${into_battle}")
headless_keys(script 0 760:circle 900:circle 5600:circle 6200:down 6240:circle 6400:down 6440:circle 6640:cross
                       6800:down 6840:circle)
own_disc("")
run(${DIR}/disc 7200 0 "${script}" --audio-out ${DIR}/audio.wav --screenshot 380:${DIR}/title.png --screenshot 470:${DIR}/setup.png
    --screenshot 525:${DIR}/confirm.png --screenshot 850:${DIR}/prologue.png --screenshot 1650:${DIR}/countdown.png
    --screenshot 2300:${DIR}/play.png --screenshot 5640:${DIR}/lost.png --screenshot 6600:${DIR}/controls.png)
# The battle has no score and keeps nothing: the run writes no save data.
file(GLOB_RECURSE saved ${DIR}/ms/*)
if(saved)
  message(FATAL_ERROR "the run wrote save data: ${saved}")
endif()
headless_check(COMMAND ${CHECK} ${DIR})
