# Runs the installed party tools module headless from the demo disc with an input script and checks
# its log, screenshots, sound and Memory Stick with fiesta_check.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DRUN (Title, Balloon, Bomb, Stopwatch, Rhythm, SoundBoard,
#   MissingArchive)
# Times are vertical blanks (two a frame). The title is ready at 16; a turn keeps it busy for 34.
# The runs that check sound stop on the title they come back to: after a hand-over the sound
# output holds only the launcher's.
include(${CMAKE_CURRENT_LIST_DIR}/../../../tools/headless/run_play.cmake)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ms ${DIR}/host)
set(disc ${DISC})
set(frames 1600)
if(RUN STREQUAL "Title")
  # RIGHT from tool 0 to tool 4, LEFT back to 0, CROSS leaves.
  set(keys 100:right 200:left 300:cross)
  set(shots 60 140 240)
elseif(RUN STREQUAL "Balloon")
  # CIRCLE into the tool, CIRCLE on penalty 0, CIRCLE to start, both triggers held until about 80
  # air is in: the last strokes land it in the window and it floats away; CROSS leaves the tool.
  set(keys 300:circle 460:circle 640:circle)
  foreach(v RANGE 660 1090 2)
    list(APPEND keys ${v}:ltrigger+rtrigger)
  endforeach()
  list(APPEND keys 1500:cross)
  set(shots 1180)
  set(frames 1700)
elseif(RUN STREQUAL "Bomb")
  # LEFT to the bomb; the penalty; CIRCLE skips the show of "163"; UP is wrong; the new sequence
  # "326" is RIGHT, LEFT, CROSS; the 4-button sequence is left to the fuse, which explodes; CROSS
  # leaves the tool.
  set(keys 100:left 200:circle 360:circle 620:circle 660:up 760:circle 800:right 840:left 880:cross 2100:cross)
  set(shots 1000 1950)
  set(frames 2300)
elseif(RUN STREQUAL "Stopwatch")
  # Two LEFTs to the stopwatch, CIRCLE into the ten-second game, R and R 600 blanks apart.
  set(keys 100:left 160:left 240:circle 500:circle 600:rtrigger 1200:rtrigger 1600:cross 1700:cross 1900:cross)
  set(shots 1300)
  set(frames 2200)
elseif(RUN STREQUAL "Rhythm")
  # Two RIGHTs to the rhythm tool, CIRCLE on tempo 0 (90 beats a minute), CROSS stops, CROSS leaves
  # the tool.
  set(keys 100:right 160:right 240:circle 500:circle 900:cross 1100:cross)
  set(shots 700)
  set(frames 1300)
elseif(RUN STREQUAL "SoundBoard")
  # RIGHT to the sound board, R held for a random category and its roulette, CROSS leaves the tool.
  set(keys 100:right 160:circle 520:rtrigger 900:cross)
  set(shots 800)
  set(frames 1100)
elseif(RUN STREQUAL "MissingArchive")
  # A disc whose bomb archive is missing: the bomb goes back to the title, CROSS leaves.
  set(disc ${DIR}/disc)
  file(COPY ${DISC}/PSP_GAME/USRDIR/party DESTINATION ${disc}/PSP_GAME/USRDIR)
  file(REMOVE ${disc}/PSP_GAME/USRDIR/party/data/bombpsp.arc)
  set(keys 100:left 200:circle 600:cross)
  set(shots)
  set(frames 1000)
endif()
set(script "")
foreach(key ${keys})
  string(REPLACE ":" ";" key ${key})
  list(GET key 0 at)
  list(GET key 1 buttons)
  string(REPLACE "+" " " buttons ${buttons})
  math(EXPR until "${at} + 1")
  string(APPEND script "${at}-${until} pad ${buttons}\n")
endforeach()
file(WRITE ${DIR}/input.txt "${script}")
set(args)
foreach(shot ${shots})
  list(APPEND args --screenshot ${shot}:${DIR}/shot-${shot}.png)
endforeach()
headless_play(PROGRAM ${PROGRAM} DISC ${disc} DIR ${DIR} INPUT ${DIR}/input.txt LOG ${DIR}/log.txt FRAMES ${frames}
              TIMEOUT 200 ARGS --audio-out ${DIR}/audio.wav ${args})
headless_check(COMMAND ${CHECK} ${RUN} ${DIR})
