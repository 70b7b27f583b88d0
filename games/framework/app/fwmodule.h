// One small game's record: the values its shell, scene machine, common scenes and sound cues take
// from the module tables, and the hooks the game registers (play set-up, models, scene light,
// battle). The framework's AppMain runs the record the module defines as `fwModuleRecord`.
#pragma once

#include <cstdint>

#include "games/framework/scene/game.h"

enum class FwShell : int { Full, Short, Battle };

// The module's sound tables (bank names in load order).
struct FwSoundTable {
  const char* const* se;
  std::int32_t seCount;
  const char* const* bgm;
  std::int32_t bgmCount;
};

// One panel of the controls screen: up to four lines, greyed panels written in grey.
struct FwControlPanel {
  const char* lines[4];  // UTF-8 source texts, drawn in Shift-JIS
  std::int32_t lineCount;
  bool greyed;
};

struct FwTitle {
  const char* items[3];  // UTF-8 source texts, drawn in Shift-JIS
  std::int32_t confirmSe[3];  // per item; -1 no sound
  std::int32_t moveSe;
  float rowY;                 // pixels: the first row; rows are 24 apart
  float labelWidth, labelHeight;  // pixels of a character
  enum Colours : int { WhiteWhenSelected, AllWhite, AllDarkGrey } colours;
  std::int32_t topCells[2];   // cells at topX; -1 none
  float topX[2];              // pixels
  std::int32_t backCell;      // the full-screen background, at (0, 0)
  std::int32_t stripFirst;    // the first of the 15 strip cells at y 256; -1: backCell + 1 stretched
  bool seOnce;                // plays its cues through the one-shot operation
  bool kitRepeat;             // steps with the kit's up/down repeat (darts, bowling)
  bool backBehind3d = false;  // the background on the back 2D layer, behind the 3D scene (tablespin)
};

struct FwHooks {
  SceneCallback initUnits = nullptr;     // the scene units' initialisation hooks
  SceneCallback playSetup = nullptr;     // scene 2's set-up
  SceneCallback setupScene = nullptr;    // scene 1's set-up (null: enterSetupScene)
  SceneCallback titleScene = nullptr, controlsScene = nullptr;  // scenes 0 and 3 (null: the common ones)
  SceneCallback creditsDraw = nullptr;   // scene 4's second draw (null: the framework's credits)
  SceneCallback seLoad = nullptr, seUnload = nullptr, bgmLoad = nullptr, bgmUnload = nullptr;
  SceneCallback modelLoad = nullptr, modelAttach = nullptr, modelRelease = nullptr;
  SceneCallback sceneLight = nullptr;    // the scene-light update of each pass
  SceneCallback saveLoad = nullptr;      // scene 5's leave: the short form loads the save data
  SceneCallback battle = nullptr;        // battle hand-off form: the module's battle loop
  SceneCallback menuSound = nullptr;     // battle hand-off form: load the menu SEs and BGM
  SceneCallback menuSoundRelease = nullptr;
  void (*netHold)(int paused) = nullptr;  // short form with net checks: around a held frame
};

struct FwModule {
  const char* name;             // the main loop's name in the logs ("pspdarts")
  FwShell shell;
  FwMachineRules machine;
  const char* dataDir;          // "disc0:/PSP_GAME/USRDIR/darts/pspdata/"
  const char* soundDir;         // null: not set by the shell
  const char* startLog;         // full form
  const char* endLog;
  const char* returnLog;        // AppMain's log after the main loop (full form)
  float cameraNear, cameraFar, cameraFov;  // world units and radians; far 0: no camera set-up
  bool clockSeed;               // block, digito: seed the engine generator from the clock
  bool captureToggle;           // block
  bool frameRand;               // card: one vlibRand(500) per pass
  std::int32_t handOffFrames = 0;  // battle form: world frames between stopping the menu music and the hand-off
  bool textAfterMenuSound = false; // battle form: the default text attached after the menu sounds reload
  bool netChecks = false;       // shooting, tablespin: the pass of the two-console game
  bool startupLogs = false;     // full form (bowling): logs the ends of the seeding, SE and BGM loads
  bool quietEnter = false;      // full form (pebblo): no scene-light update or second draw while a scene enters
  FwTitle title;
  std::int32_t controlsCancelSe;
  const FwControlPanel* controls;  // ten panels
  std::int32_t controlsLeftColumn; // panels in the left column (5, shooting 6)
  FwSoundTable sound;
  FwHooks hooks;
  // Dice gambling: the common scenes' texts multiply their alpha by the fade alpha, where the
  // kit's writer replaces it.
  bool multiplyTextAlpha = false;
};

extern const FwModule fwModuleRecord;
// The record the running module uses (set by the main loop; tests set their own).
const FwModule& fwModule();
void fwSetModule(const FwModule* module);
