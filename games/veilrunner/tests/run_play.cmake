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

# A disc of the demo disc's files without `missing` (a path under the module's folder): the
# module's own files copied (the archive reader takes no links), the rest linked.
function(disc_without missing)
  file(GLOB_RECURSE files RELATIVE ${DISC} ${DISC}/*)
  foreach(f ${files})
    if(f STREQUAL "PSP_GAME/USRDIR/veilrunner/${missing}")
      continue()
    endif()
    get_filename_component(parent ${DIR}/disc/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(f MATCHES "^PSP_GAME/USRDIR/veilrunner/")
      file(COPY_FILE ${DISC}/${f} ${DIR}/disc/${f})
    else()
      file(CREATE_LINK ${DISC}/${f} ${DIR}/disc/${f} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# Title: circle on "始める"; the setup screens open on their start entry (easy): circle, "はい".
set(into_battle "")
headless_keys(into_battle 0 400:circle 500:circle 540:circle)

if(FORM STREQUAL "MissingData")
  # Without the battle archive the shell logs it and comes back to the setup screens.
  disc_without(data/veil_psp.arc)
  run(${DIR}/disc 1600 0 "${into_battle}")
  file(READ ${DIR}/log.txt log)
  if(NOT log MATCHES "veil: cannot load disc0:/PSP_GAME/USRDIR/veilrunner/data/veil_psp.arc, back to the setup screens\n.*enterSetupScene: veilrunner pages"
     OR log MATCHES "prologue starts")
    message(FATAL_ERROR "without the archive:\n${log}")
  endif()
  # Without a battle model the program ends with status 1 naming the file.
  file(REMOVE_RECURSE ${DIR}/disc)
  disc_without(datasrc/btl/c02.qms.psp.qmr)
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
# 120; then down and circle back to the title, up and circle on "終わる".
set(script "${into_battle}")
headless_keys(script 0 760:circle 900:circle 5600:circle 6200:down 6240:circle 6400:up 6440:circle)
run(${DISC} 6800 0 "${script}" --screenshot 380:${DIR}/title.png --screenshot 470:${DIR}/setup.png
    --screenshot 525:${DIR}/confirm.png --screenshot 850:${DIR}/prologue.png --screenshot 1650:${DIR}/countdown.png
    --screenshot 2300:${DIR}/play.png --screenshot 5640:${DIR}/lost.png)
# The battle has no score and keeps nothing: the run writes no save data.
file(GLOB_RECURSE saved ${DIR}/ms/*)
if(saved)
  message(FATAL_ERROR "the run wrote save data: ${saved}")
endif()
headless_check(COMMAND ${CHECK} ${DIR})
