// The scenes every small game shares: start-up 5, title 0, controls 3, credits 4, the exit
// scene and the timed picture scene 6 of block, shooting and digito. Each set-up fills its scene's
// record; scene 1 is the setup screens (setup.h).
#pragma once

#include <cstdint>

#include "games/framework/scene/game.h"

constexpr std::uint32_t kPadCircle = 0x2000;  // pressed-word bits
constexpr std::uint32_t kPadCross = 0x4000;

extern std::int32_t titleCursor;      // 0..2, kept across visits
extern std::int32_t timedSceneFrames; // frames the timed picture scene has shown

void enterScene5();
void enterTitleScene();
void enterScene3();
void enterScene4();
void enterExitScene();
void enterScene6();
// The record's set-ups by scene number for the module's form, with its own play and setup.
struct FwSceneSetups;
FwSceneSetups fwCommonSetups();
// Plays an SE cue the way the module plays its menu cues (one-shot or by index).
int fwMenuSe(int index);
// Fills the current scene's record: step, the two draws, enter and leave.
void fwInstallScene(SceneCallback step, SceneCallback drawSecond, SceneCallback drawFirst, SceneCallback enter,
                    SceneCallback leave);
// The title menu's step (cursor, circle leaves for the entry under the cursor) and the cross that
// leaves a page for the title menu.
void fwTitleStep();
void fwBackToTitleOnCross();
// The title's background (the first draw of the title and its pages).
void fwDrawTitleBackground();
// The ninja and card modules' own title menu and controls page (menu cells of fwMenuCellsVeil).
void enterVeilTitleScene();
void enterVeilScene3();
// The menu BGM of veilrunner and card: BGM handle 0 as BGM.
int playMenuBgm();
