# Runs mahjong_table_view headless in folders of its own with a screenshot: the program probes its
# screen itself and ends with the number of failed probes.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/disc ${DIR}/ms ${DIR}/host)
execute_process(
  COMMAND ${PROGRAM} --headless --disc ${DIR}/disc --ms ${DIR}/ms --host ${DIR}/host --screenshot 40:${DIR}/shot.png
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 500)
message("${out}${err}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
if(NOT EXISTS ${DIR}/host/mahjong_table_view_2.png OR NOT EXISTS ${DIR}/host/mahjong_table_view_9.png OR NOT EXISTS ${DIR}/host/mahjong_table_view_11.png
   OR NOT EXISTS ${DIR}/host/mahjong_table_view_47.png OR NOT EXISTS ${DIR}/host/mahjong_table_view_41.png
   OR NOT EXISTS ${DIR}/host/mahjong_table_view_43.png
   OR NOT EXISTS ${DIR}/host/mahjong_table_view_42.png OR NOT EXISTS ${DIR}/host/mahjong_table_view_60.png
   OR NOT EXISTS ${DIR}/host/mahjong_table_view_62.png OR NOT EXISTS ${DIR}/host/mahjong_table_view_3.png
   OR NOT EXISTS ${DIR}/host/mahjong_table_view_17.png)
  message(FATAL_ERROR "a stage wrote no screenshot")
endif()
