// The dice field's 3D scene: every model object of the field lives in a fixed slot, is made when
// its mode is entered, placed each frame from the dice and walker records (the rules never touch
// a model) and released when the mode is left. Copies share their model's data, so each file is
// read once per mode. Only PUZZLE's and the manual's fields are made here so far; the other kinds load nothing.
#pragma once

#include "games/dicer/play/scene_names.h"

namespace vlib::graphics {
class v3dModel;
}

constexpr int kDieModels = 103;
constexpr int kFloorTiles = 100;  // the largest field, WARS's 10 x 10
constexpr int kCharSlots = 30;
constexpr int kPreviewRecord = 103;  // dice records 103 to 107 drive the kind previews

// A model and what was last written to it, so that an unchanged pose is not written again.
struct SceneSlot {
  vlib::graphics::v3dModel* model = nullptr;
  float position[4];  // world units; NaN after a reset, so the first write always goes through
  float rotation[4];  // radians about x, y, z
  float scale = 1.0f;
  int hold = 0;  // 1 while a die model keeps its own alpha
};

struct SceneTables {
  SceneSlot dieKinds[kDieKinds], kindPreviews[kDieKinds];
  SceneSlot dice[kDieModels];
  SceneSlot floorLevels[kFloorLevels], floorTiles[kFloorTiles];
  SceneSlot chars[kCharSlots];
  SceneSlot happyTop, happySide, smoke;
  SceneSlot fieldMap;        // TRIAL's, BATTLE's or WARS's floor
  SceneSlot manualMaps[3];   // the manual's 7 x 7, 8 x 8 and 10 x 10 floors
  // The burst pieces: the 15 loaded models (TRIAL, BATTLE, WARS) and copies of them up to 100.
  SceneSlot pieces[100];
  int pieceCount = 0;  // 0, or 15 to 100 once loaded
  // The main menu's models: the menu model, cursor and cap, the grid lines and beam segments (copies
  // of one line and one segment) and the five characters.
  SceneSlot menuModel, menuCursor, menuCap, menuLine, menuBeam;
  SceneSlot menuLines[60], menuBeams[96], menuChars[5];
  int menuMotions[5];  // the motion each character model plays; -1 none yet
  int menuModelSerial = 0;
  int floorTileCount = 0;  // 0 to 100
  int dieModelCount = 0;   // 0 to 103
};
extern SceneTables scene;
// Where each floor tile goes (x, height, z, 1.0): the stage builder fills it.
extern float floorTilePositions[kFloorTiles][4];
// Each player's colour (0 to 4) and character (0 to 5).
extern int playerColour[5], playerCharacter[5];

void PlayerSlotsReset();
void SceneReset();
void SceneLoad();
void SceneShow();
void SceneRelease();
// The effect pools' model copies are made and freed through the pools' object hooks.
void SceneConnectEffects();

// PUZZLE's stage: the floor tiles (copies of level `level`'s tile) for the tile table's first
// floorTileCount entries, and one die model per standing record of the kind it holds.
void DiceModelsLoad(int level);
void DiceModelsCreate(int count);
void DiceModelsDetach(int release);
void FieldModelsDetach(int release);
// PUZZLE's stage rebuilt in the scene: tiles from the field's floor cells, dice from the records.
void PuzzleSceneBuild(int stage);
// The field's floor tiles and die models from the cells and records, with a floor level's tile.
void FieldSceneBuild(int floorLevel);

// The per-frame scene step's parts.
void FloorTilesPlace();
void FloorTilesHide();
void DiceLookUpdate(int n);
void DiceModelsUpdate(int n);
void DieModelUpdate(int n);
void ModelFadeResetA(int n);
// The carried dice: records 101 and 102 copy the die each of the first two walkers rides (in
// PUZZLE, record 103 + kind the die walker 0 rides), drawn over the field at draw priority 12.
void SpecialDiceSync();
void SpecialDiceUpdate();
void SpecialDiceHide();
void WalkerModelsStep(int walkers);
void CharModelsHide();
void EffectModelsPlace();
// The field part of the game's scene step: floor, dice, walkers and effects by the scene mask;
// dice and walkerCount are the mode's counts.
void SceneFieldStep(int mask, int dice, int walkerCount);
// The burst's piece models for `count` pieces (15 to 100): copies of the 15 loaded models made as
// far as needed, all hidden; and every piece hidden.
void PieceModelsPrepare(int count);
// TRIAL's walker model of (character, colour), loaded on demand into slot character x 5 + colour
// (from its own archive part first where TRIAL's archive loads in parts) and entered into the
// world; a slot loaded already, or a pair outside the table, changes nothing. The parts are
// released with the scene.
void CharModelLoad(int character, int colour);
void PieceModelsHide();

// The main menu's scene from `menuView` and the menu's characters and trails; its trails, cursor,
// cap and characters hidden (and, when leaving, the menu model, with the camera motion taken off
// the world camera).
void MenuScenePlace();
void MenuSceneHide(bool menuModelToo);
