// What the battle loop and judge ask of battle parts built later (characters, bombs, blasts, soft
// blocks, items, pop-up messages, pressure blocks, computer players, camera and direction, the
// revenants, the save). Each hook is skipped while empty (counts answer 0, the intro camera has played), so a
// battle runs its phases and its judge before those parts exist; they install theirs at start-up.
#pragma once

struct BtlLoopHooks {
  void (*entryProc)();              // the boss entry sequence, once before the intro
  int (*introCamera)();             // -1 when the battle must end
  void (*cameraUpdate)(int request);
  int (*sprObjStep)(void* obj);     // per sprite object: character control, bomb update; 0
  void (*fireUpdate)();
  void (*softUpdate)();
  void (*itemUpdate)();
  void (*messageUpdate)();
  void (*pbDrive)();
  void (*npcDrive)();
  void (*customPartsUpdate)();
  // Stopping a battle: pressure blocks, bombs and items stop; pop-ups, bombs and blasts go.
  void (*pbStop)();
  void (*bombStopAll)();
  void (*itemStopAll)();
  void (*messageRemoveAll)();
  void (*bombRemoveAll)();
  void (*fireRemoveAll)();
  // What the judge waits for before the battle ends.
  int (*fireCount)();
  int (*softBreaking)();
  int (*pbCountActive)();
  int (*enemyCount)();              // opponents of the stage: slots 1..count
  void (*saveBattle)();             // the save offered by the end menus
  // Network versus: the revenants at the arena edge, the pressure blocks' start and the crush of
  // the characters when time is up.
  void (*revenantKillAll)();
  void (*revenantOnTimeUp)();
  void (*pbStart)(int margin, int pattern, int alternate);  // margin: sixtieths of a second
  void (*charaCrush)(int slot);
};

// Installs the hooks; null empties every one.
void BtlSetLoopHooks(const BtlLoopHooks* hooks);
const BtlLoopHooks& BtlGetLoopHooks();
