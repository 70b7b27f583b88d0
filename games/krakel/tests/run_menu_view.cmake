# Runs krakel_menu_view headless on the built disc (DISC) from character select (9) until the story
# battle (17): two turns right and the confirm box taken on the character select (yellow, character
# 2), circle twice on the stage select (once its deck has come in) and its box; the states walked
# and the context are checked.
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
file(WRITE ${DIR}/input.txt "answer savedata ok\nanswer message ok\n160-161 pad right\n220-221 pad right\n280-281 pad circle\n300-301 pad circle\n540-541 pad circle\n560-561 pad circle\n")
headless_play(PROGRAM ${PROGRAM} DISC ${DISC} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/log.txt FRAMES 760
              TIMEOUT 50 ARGS --argument 9 --argument 17)
file(READ ${DIR}/log.txt log)
set(expected "krakel_menu_view: state 9 -> 2\nkrakel_menu_view: state 2 -> 17\n"
             "krakel_menu_view: character 2 stage 0 challenge 4 ante 0 members 0\n")
string(REGEX MATCHALL "krakel_menu_view: [^\n]*\n" walked "${log}")
string(REPLACE ";" "" walked "${walked}")
string(REPLACE ";" "" expected "${expected}")
if(NOT walked STREQUAL expected)
  message(FATAL_ERROR "the walk logged:\n${walked}expected:\n${expected}")
endif()
