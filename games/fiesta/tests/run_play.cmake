# Runs the installed party tools module headless from the demo disc with an input script and checks
# its log, screenshots, sound and Memory Stick with fiesta_check.
#   -DPROGRAM -DCHECK -DDISC -DDIR -DRUN (Title, Balloon, Bomb, Stopwatch, Rhythm, SoundBoard,
#   MissingArchive)
# Times are vertical blanks (two a frame). The title is ready at 16; a turn keeps it busy for 34.
# The runs that check sound play from a disc of the module alone: a hand-over to the launcher
# would start it in the same output and leave only its sound there; without it the hand-over is
# logged as refused and the WAV stays the module's.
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
  # air is in: the last strokes land it in the window and it floats away; CROSS leaves the tool,
  # CROSS on the title the module.
  set(keys 300:circle 460:circle 640:circle)
  foreach(v RANGE 660 1090 2)
    list(APPEND keys ${v}:ltrigger+rtrigger)
  endforeach()
  list(APPEND keys 1500:cross 1620:cross)
  set(shots 800 950 1080 1180)
  set(frames 1900)
elseif(RUN STREQUAL "Bomb")
  # LEFT to the bomb; the penalty; CIRCLE skips the show of "163"; UP is wrong; the new sequence
  # "326" is RIGHT, LEFT, CROSS; the 4-button sequence is left to the fuse, which explodes; CROSS
  # leaves the tool, CROSS on the title the module.
  set(keys 100:left 200:circle 360:circle 620:circle 660:up 760:circle 800:right 840:left 880:cross 2100:cross
           2200:cross)
  set(shots 1000 1950)
  set(frames 2450)
elseif(RUN STREQUAL "Stopwatch")
  # Two LEFTs to the stopwatch, CIRCLE into the ten-second game, R and R 600 blanks apart.
  set(keys 100:left 160:left 240:circle 500:circle 600:rtrigger 1200:rtrigger 1600:cross 1700:cross 1900:cross)
  set(shots 1300)
  set(frames 2200)
elseif(RUN STREQUAL "Rhythm")
  # Two RIGHTs to the rhythm tool, CIRCLE on tempo 0 (90 beats a minute), CROSS stops, CROSS leaves
  # the tool, CROSS on the title the module.
  set(keys 100:right 160:right 240:circle 500:circle 900:cross 1100:cross 1220:cross)
  set(shots 700)
  set(frames 1450)
elseif(RUN STREQUAL "SoundBoard")
  # RIGHT to the sound board, R held for a random category and its roulette, CROSS leaves the tool,
  # CROSS on the title the module.
  set(keys 100:right 160:circle 520:rtrigger 900:cross 1040:cross)
  set(shots 800)
  set(frames 1250)
elseif(RUN STREQUAL "MissingArchive")
  # A disc whose bomb archive is missing: the bomb goes back to the title, CROSS leaves.
  set(disc ${DIR}/disc)
  file(COPY ${DISC}/PSP_GAME/USRDIR/party DESTINATION ${disc}/PSP_GAME/USRDIR)
  file(REMOVE ${disc}/PSP_GAME/USRDIR/party/data/bombpsp.arc)
  set(keys 100:left 200:circle 600:cross)
  set(shots)
  set(frames 1000)
endif()
if(RUN MATCHES "^(Title|Balloon|Bomb|Rhythm|SoundBoard)$")
  set(disc ${DIR}/disc)
  file(MAKE_DIRECTORY ${disc}/PSP_GAME/USRDIR)
  # Hard links: the host refuses a disc path that leads outside the disc through a symbolic one.
  file(GLOB_RECURSE partyFiles RELATIVE ${DISC}/PSP_GAME/USRDIR ${DISC}/PSP_GAME/USRDIR/party/*)
  foreach(file ${partyFiles})
    get_filename_component(folder ${disc}/PSP_GAME/USRDIR/${file} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${DISC}/PSP_GAME/USRDIR/${file} ${disc}/PSP_GAME/USRDIR/${file} COPY_ON_ERROR)
  endforeach()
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
