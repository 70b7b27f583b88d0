// The field scene's models and motions of the mode archives (dicer_models.cpp).
#pragma once

#include <vector>

#include "tools/archive_writer.h"

// PUZZLE's archive: the five die kinds, the ten floor tiles, the walker with its motions, the
// Happy One's two parts with their motions and the smoke puff.
std::vector<tools::ArchiveFile> PuzzleArchiveModels();
// The main menu's archive: the menu model with its phase motions, cursor, cap, grid line, beam
// segment and the five characters with their shared motion list.
std::vector<tools::ArchiveFile> MenuArchiveModels();
// What BATTLE's, WARS's and the manual's archives add to PUZZLE's models: the walker in the four
// further colours and the motions of the versus and manual lists that PUZZLE's list lacks.
std::vector<tools::ArchiveFile> ColourWalkerModels();
// The paper pieces of the end bursts (TRIAL's, BATTLE's and WARS's archives): 15 thin squares,
// each its own colour.
std::vector<tools::ArchiveFile> PieceModels();
// TRIAL's walker of (character 0..5, colour 0..4) with its character's motions: its body in the
// colour, as many studs on its head as the character's number (1 to 6).
std::vector<tools::ArchiveFile> TrialCharacterModels(int character, int colour);
// The checkered field maps: the manual's three, or the one of map `mode` (0 TRIAL, 1 BATTLE,
// 2 WARS).
std::vector<tools::ArchiveFile> FieldMapModels(bool manual, int mode);
