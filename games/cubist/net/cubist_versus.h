// A game between consoles as the application runs it: set-up, keys and speed, the way back after
// a failed start synchronisation, the lockstep trace and the WIN / LOSE screen.
#pragma once

// Mode set-up of a net game: the shared seed and level, the member count, slots and figures.
void CubistVersusSetUp();
// Every player's key type as its member sent it.
void CubistVersusKeys();
// Ends the link and releases the game made for a start that did not come.
void CubistVersusStartFailed();
// Logs the frame's pad digest and each player's newly drawn question.
void CubistVersusTrace();
// "LOSE!" or the win banner after a net game, left with CIRCLE through a fade.
void CubistVersusResult();
