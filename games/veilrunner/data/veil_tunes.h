// The notes of the disc's placeholder tunes, shared by the generator that writes them and the
// checker that listens for them in a run's recording.
#pragma once

// Hertz of each tune's loop of four half-second notes, by music index (0 the menus, 1 the battle,
// 2 the prologue). The menu tune's first note lies over a semitone from every note of the other
// two tunes and below every effect tone, so it alone tells the menu music apart.
constexpr double kVeilTuneNotes[3][4] = {{262, 327.5, 393, 327.5}, {330, 412.5, 495, 412.5}, {196, 245, 294, 245}};
