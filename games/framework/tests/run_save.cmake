# Runs fw_save headless: the first save is answered after 5 frames and still holds the notice for
# 30; the second fills the Memory Stick, "no" to deleting asks whether to go on without saving,
# and "yes" there gives answer 1.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/disc/PSP_GAME/USRDIR/data ${DIR}/ms ${DIR}/host)
file(WRITE ${DIR}/input.txt
"answer savedata ok frames=5
answer savedata full
answer message no
answer message yes
")
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DIR}/disc --ms ${DIR}/ms --host ${DIR}/host --input ${DIR}/input.txt
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 50)
set(log "${out}${err}")
message("${log}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fw_save ended with ${result}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/log_checks.cmake)
string(REGEX MATCH "quick save: answer 0, result 1, ([0-9]+) frames" quick "${log}")
if(NOT quick OR CMAKE_MATCH_1 LESS 30 OR CMAKE_MATCH_1 GREATER 34)
  message(FATAL_ERROR "the quick save did not hold the notice for 30 frames: ${quick}")
endif()
expect("showSaveMessage: セーブに失敗しました。\n“メモリースティック”の空き容量が足りません。")
expect("showSaveMessage: このままセーブをしないでゲームを続けますか？")
expect("fw_save: full stick: answer 1, result -3")
string(REGEX MATCH "does not fit" misfit "${log}")
if(misfit)
  message(FATAL_ERROR "an answer of the script did not fit its dialog")
endif()
