# Full form: start-up scene 5 with BGM 0, title, controls, title, quit through the exit scene 6.
set(SHOTS 380:full-title.png 650:full-controls.png)
set(TITLE_SHOT full-title.png)
function(check_log)
  # Scene 5: one sub-menu step starts BGM 0, then ten fade steps and the leave before the switch.
  string(REPEAT "GAME_EXIT_MODE\n" 11 fade)
  expect("GAME_SUBMENU\nvlibSoundPlay bgm 0 id=[0-9]+\n${fade}GAME_INIT_MODE\n")
  expect_in_order("------ pspfwshell start -------" "vlibSoundPlay bgm 0"
                  "vlibSoundPlay se 17" "vlibSoundPlay se 15"  # down, confirm the controls item
                  "vlibSoundPlay se 16"                        # CROSS back to the title
                  "vlibSoundPlay se 17" "vlibSoundPlay se 15"  # down to quit, confirm
                  "vlibSoundBgmStop" "無条件に1秒WAIT" "vlibSoundStopAll後1秒WAIT" "fw_shell: models released"
                  "------ pspfwshell end -------" "return pspfwshell" "wait start" "wait end"
                  "vlibSoundTerminate" "sceKernelLoadExec")
  expect_hand_over()
  # The pass after the leave switches to scene 6 and runs one world frame, then 30 + 30: the models
  # are released 2 + 2 x 61 vertical blanks after the leave.
  string(REGEX MATCHALL "leaving for the exit at vcount [0-9]+" leaves "${log}")
  list(GET leaves -1 leave)
  string(REGEX MATCH "[0-9]+$" leave "${leave}")
  string(REGEX MATCH "models released at vcount [0-9]+" released "${log}")
  string(REGEX MATCH "[0-9]+$" released "${released}")
  math(EXPR frames "${released} - ${leave}")
  if(NOT frames EQUAL 124)
    message(FATAL_ERROR "the exit took ${frames} vertical blanks from the leave, not 124")
  endif()
  probe(cell ${DIR}/full-controls.png 34 4 4)
endfunction()
