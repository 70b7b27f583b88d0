# What the table modules' headless runs share; include() it from a run script given -DDISC and -DDIR.
#
# module_disc(FOLDER): a disc of the run's own in DIR/disc (emptied first): the module's folder and
# the shared data from the demo disc, and at the launcher's path a stand-in that ends at once (the
# real launcher would carry on with the run's screenshot requests and overwrite the game's). DISC
# then names it.
function(module_disc folder)
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
  set(usr ${DIR}/disc/PSP_GAME/USRDIR)
  file(MAKE_DIRECTORY ${usr}/topmenu/src)
  file(CREATE_LINK ${DISC}/PSP_GAME/USRDIR/${folder} ${usr}/${folder} SYMBOLIC)
  file(CREATE_LINK ${DISC}/PSP_GAME/USRDIR/data ${usr}/data SYMBOLIC)
  file(WRITE ${usr}/topmenu/src/entry.qmx.prx "#!/bin/sh\nexit 0\n")
  file(CHMOD ${usr}/topmenu/src/entry.qmx.prx PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(DISC ${DIR}/disc PARENT_SCOPE)
endfunction()

# press(VAR FRAME BUTTON): appends a press of one frame to the script in VAR.
function(press var frame button)
  math(EXPR until "${frame} + 1")
  set(${var} "${${var}}${frame}-${until} pad ${button}\n" PARENT_SCOPE)
endfunction()

# module_runs(SCRIPT FRAMES NAME... -- [options...]): PROGRAM's runs at once in DIR/NAME, each on its
# own empty Memory Stick with the same script and options (or those in NAME_options where that is
# set). The real-time clock is fixed in settings.ini, so the runs are deterministic.
function(module_runs script frames)
  list(FIND ARGN "--" split)
  list(SUBLIST ARGN 0 ${split} names)
  math(EXPR from "${split} + 1")
  list(SUBLIST ARGN ${from} -1 options)
  string(JOIN " " options ${options})
  set(commands)
  foreach(name ${names})
    set(dir ${DIR}/${name})
    file(MAKE_DIRECTORY ${dir}/ms ${dir}/host)
    file(WRITE ${dir}/settings.ini "clock = 2026-03-01 10:00:00\n")
    file(WRITE ${dir}/input.txt "${script}")
    set(own "${options}")
    if(DEFINED ${name}_options)
      string(JOIN " " own ${${name}_options})
    endif()
    list(APPEND commands COMMAND sh -c "cd ${dir} && exec ${PROGRAM} --headless --disc ${DISC} --ms ms --host host --input input.txt --frames ${frames} ${own} > log.txt 2>&1")
  endforeach()
  execute_process(${commands} RESULTS_VARIABLE results TIMEOUT 200)
  foreach(result ${results})
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${names}: a module ended with ${result}")
    endif()
  endforeach()
endfunction()
