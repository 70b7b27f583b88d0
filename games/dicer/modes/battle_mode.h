// BATTLE's flow, shared by the mode (battle_mode.cpp) and its screens (battle_screens.cpp): the
// menu's words, the round's words, the series and the replay snapshot.
#pragma once

#include "games/dicer/battle/battle.h"
#include "games/dicer/trial/replay.h"

namespace vlib::graphics {
class v2dBase;
}

enum : int { kBattleCursorStart = 0, kBattleCursorSpeed = 1, kBattleCursorSquares = 2, kBattleCursorExit = 3 };
enum : int { kBattleEndNext = 0, kBattleEndReplay = 1, kBattleEndExit = 2 };

struct BattleSnapshot {
  int square[kBattlePlayers][kSquares + 1] = {};
  int result = kBattleNoResult;
  bool perfect = false;
  int wins[kBattlePlayers] = {};
  int rounds = 0;
};

struct BattleFlow {
  int speedLevel[kBattlePlayers] = {2, 2};
  int colour[kBattlePlayers] = {0, 1};
  int versus = 1;                // 1 against the computer
  int wins[kBattlePlayers] = {};
  int rounds = 0;
  int result = kBattleNoResult;
  bool perfect = false;
  int countdown = kFirstCountdown;  // frames
  int cursor = kBattleCursorStart;
  int endCursor = kBattleEndNext;
  int exitFade = 0;              // frames, 4 down to 1
  int exitNextState = 0;
  int menuFrames = 0;            // frames of the menu
  int menuSub = 0;               // 2 colour change closing, 1 reopening, 0 idle
  int editedSide = 0;
  int panelSlide[kBattlePlayers] = {-1, -1};  // below 0 out, 11 and above in
  int panelDirection[kBattlePlayers] = {};
  int frames = 0;                // round frames (held outside play)
  int resultFrames = 0;          // frames of the result phase
  bool replaying = false;
  int seed = 0;
  ReplayRecording recording;
  BattleSnapshot snapshot;
};
extern BattleFlow battleFlow;

bool BThudVisible();
// Overlays and draws.
void BTaddPrintMenu(vlib::graphics::v2dBase* layer);
void BTaddPrintGame(vlib::graphics::v2dBase* layer);
void BTdrawRights();
void BTreset();
// Starts a side's panel sliding in or out.
void BTpanelSlide(int p, bool in);
