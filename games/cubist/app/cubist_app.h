// The cube puzzle's entry and its start-up services.
#pragma once

#include "engine/io/vlibfile.h"

// The loading picture of the online viewer's hand-over, found among the loaded archives (a raw
// 512 x 272 frame of 32-bit pixels); null when no archive holds it.
void* ReadNowLoading();
// Loads an archive, stepping frames (and drawing the background when stepFlag is 1) while it
// loads; a failed load is logged and asked for again until it loads or the module is to quit.
vlibDataHandle CubistLoadArchive(int stepFlag, const char* name);
// Cuts a Shift-JIS text after at most limit bytes without splitting a two-byte character.
void CubistTruncateName(char* text, int limit);
// The start-up of AppMain up to the title cycle.
void CubistStartUp(int argc, char** argv);
// A game of the chosen mode set up (stages, the start synchronisation of a net game, keys and
// speed) and running; false when a net game's start failed. The caller has set the play mode, the
// chosen stage and the character.
bool CubistGameBegin();
// The road after a game's loop: the result, the game's objects released, then a net game's
// result screen, or the ending movie and the staff roll after all stages are cleared, the stage-mode
// game-over screen and the autosave. savedKeyType is the player's key type before the game.
void CubistGameEnd(int savedKeyType);
// One frame of a game: frame step (pad), heads-up display, pause toggle and the stages' tasks.
void CubistGameFrame();
// The whole run of the module: start-up, the title / game cycle and the hand-over.
int CubistAppMain(int argc, char** argv);
