# Short form: start-up scene 5 loads the save data and starts BGM 0; the third title item ends the
# loop on scene 7 without the full form's waits.
set(SHOTS 380:short-title.png)
set(TITLE_SHOT short-title.png)
function(check_log)
  expect("psdate PSP hour=[0-9][0-9] minute=[0-9][0-9] second=[0-9][0-9]")
  expect_in_order("fw_shell: scene units initialised" "fw_shell: save data loaded")
  expect_hand_over()
  string(FIND "${log}" "無条件に1秒WAIT" waited)
  if(NOT waited EQUAL -1)
    message(FATAL_ERROR "the short form ran the full form's exit waits")
  endif()
endfunction()
