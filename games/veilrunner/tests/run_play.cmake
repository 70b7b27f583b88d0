# Runs the installed ninja module headless from the demo disc and checks its log and screenshots.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DFORM (NoInput or MissingData)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)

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
set(into_battle "400 pad circle\n500 pad circle\n540 pad circle\n")

if(FORM STREQUAL "MissingData")
  # Without the battle archive the shell logs it and comes back to the setup screens.
  disc_without(data/veil_psp.arc)
  run(${DIR}/disc 1600 "${into_battle}")
  file(READ ${DIR}/log.txt log)
  if(NOT result EQUAL 0 OR NOT log MATCHES "veil: cannot load disc0:/PSP_GAME/USRDIR/veilrunner/data/veil_psp.arc, back to the setup screens\n.*enterSetupScene: veilrunner pages"
     OR log MATCHES "prologue starts")
    message(FATAL_ERROR "without the archive (${result}):\n${log}")
  endif()
  # Without a battle model the program ends with status 1 naming the file.
  file(REMOVE_RECURSE ${DIR}/disc)
  disc_without(datasrc/btl/c02.qms.psp.qmr)
  run(${DIR}/disc 1800 "${into_battle}900 pad circle\n")
  file(READ ${DIR}/log.txt log)
  if(NOT result EQUAL 1 OR NOT log MATCHES "veil: cannot load the model disc0:/PSP_GAME/USRDIR/veilrunner/datasrc/btl/c02.qms.psp.qmr")
    message(FATAL_ERROR "without a model the run ended with ${result}:\n${log}")
  endif()
  return()
endif()

# NoInput: circle in the prologue's fade-in (ignored) and once it shows (fade-out); no hole
# button in the battle, which is lost about vcount 5318; circle in the result before its frame
# 120; then down and circle back to the title, up and circle on "終わる".
set(script "${into_battle}760 pad circle\n900 pad circle\n5600 pad circle\n6200 pad down\n6240 pad circle\n")
string(APPEND script "6400 pad up\n6440 pad circle\n")
run(${DISC} 6800 "${script}" --screenshot 380:${DIR}/title.png --screenshot 850:${DIR}/prologue.png --screenshot 1650:${DIR}/countdown.png
    --screenshot 2300:${DIR}/play.png --screenshot 5640:${DIR}/lost.png)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
# The battle has no score and keeps nothing: the run writes no save data.
file(GLOB_RECURSE saved ${DIR}/ms/*)
if(saved)
  message(FATAL_ERROR "the run wrote save data: ${saved}")
endif()
execute_process(COMMAND ${CHECK} ${DIR} RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the run failed its checks")
endif()
