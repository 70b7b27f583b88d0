// The computer player (COM): it drives a walker of BATTLE or WARS through that walker's pad, one
// direction a frame, from what it reads of the field records and the BATTLE face rights. Its
// random draws come from the game's one stream, so replays and linked consoles repeat its moves.
#pragma once

#include <cstdint>

#include "games/dicer/field/field.h"

constexpr int kComHistory = 20;
constexpr int kComMaskSide = 13;
constexpr int kComGroups = 121;        // group table entries; die index 121 means none
constexpr int kComNodes = 242;
constexpr int kComLoopThinks = 30, kComPauseThinks = 15;  // thinks
constexpr int kComBattleCode = 340, kComWarsCode = 310;
constexpr int kComNoGroup = 121;

struct ComRecord {
  int cellX, cellY, level;
  int lastX, lastY;
  int direction, previous, lastMove;  // 0 none, 1 +y, 2 +x, 3 -y, 4 -x
  int started;
};
struct ComMemory {
  std::uint16_t history[kComHistory];  // position codes, newest first
  int loopTimer;   // thinks
  int pauseTimer;  // thinks
  int rolling;     // 2: rolling at this frame's think, 1: at the last frame's
  int chaseVictim; // walker, -1 never chases
  int chaseDelay;  // thinks
};
struct ComGroup {
  std::uint8_t die, face, size;
};
struct ComNode {
  std::uint16_t code;
  std::uint8_t parent, direction;
};

// What the COM reads of its mode and series.
struct ComContext {
  int battleWins[2] = {};   // series wins: the human, the COM
  int warsWins[kWalkers] = {};
  bool playback = false;    // a BATTLE replay plays
};

struct ComState {
  ComRecord record[kWalkers];
  ComMemory memory[kWalkers];
  int warsThinks, warsChaseStart, warsTwoRoll;
  int level, aim[7];
  int keptLevel, keptAimCount;
  std::uint8_t mask[kComMaskSide * kComMaskSide];
  ComGroup groups[kComGroups];
  int list[kComGroups];
  int listCount;
  std::uint8_t search[kComMaskSide * kComMaskSide];
  ComNode nodes[kComNodes];
  int nodeCount;
  int preferred[kWalkers];  // WARS preferred faces, 0 none
};
extern ComState com;
extern ComContext comContext;

// Position codes: x in bits 8-11, y in 4-7, level in 0-3.
constexpr std::uint16_t ComPosCode(int x, int y, int level) {
  return std::uint16_t(((x & 0xF) << 8) | ((y & 0xF) << 4) | (level & 0xF));
}
// The mask byte of a cell; anything outside the 13 x 13 table counts as outside.
int ComMaskAt(const std::uint8_t* mask, int x, int y);

void ComInit();
void ComClearMemory();
void ComBattleLevel();
void ComWarsSetup();
void ComSetup(int n, int code);
void ComFrameBegin();
void ComStep(int n);
void ComFrameEnd();
void ComThink(int n);
bool ComArrived(int n);
void ComLoopDetected(int n);
void ComPlanFloor(int n);
void ComWander(int n, bool floor);
void ComCrushNoteWars(int mover, int victim);
void ComCrushNoteBattle(int mover);
int ComLastMoveDir(int n);

// Targets and roll plans.
void ComBuildGroups();
int ComLinkCount(int die, int face);
int ComBestGroup(int kind, int who);
void ComRollTo(int n, int target, int face);
int ComRollPath(int n, std::uint16_t goal);
void ComThinkBattle(int n);
void ComThinkWars(int n);
// The field hooks of a mode with computer players.
void ComConnectHooks();
