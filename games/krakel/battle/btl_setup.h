// The battle setup record: what the menus ask a battle to play (mode, game type, eleven player
// slots, rules, item counts) and what the battle hands back (winners, score, challenge rank).
#pragma once

#include <cstdint>

constexpr int kBtlSlots = 11;          // player slots of a battle
constexpr int kBtlResultSlots = 5;     // slots 0..4 take part in wins and winners
constexpr int kBtlCustomParts = 5;     // custom part slots per player slot
constexpr int kBtlItemKinds = 15;      // item kinds 0..14
constexpr int kBtlWorkWords = 64;
constexpr std::int32_t kBtlScoreMax = 999999;

// Battle modes.
constexpr int kBtlModeStory = 0;
constexpr int kBtlModeVersus = 1;      // network versus
constexpr int kBtlModeChallenge = 2;

struct BtlSetupSlot {
  std::int8_t kind;        // 0 none, 1 human, 2 computer player
  std::int8_t chara;       // character number 0..31
  std::int8_t npcLevel;
  std::int8_t wins;        // battles won in the current match
  std::uint8_t custom[kBtlCustomParts];  // custom part per part slot, 0xff none
  std::int8_t extra;
};

struct BtlSetup {
  std::int8_t options[8];
  BtlSetupSlot slots[kBtlSlots];
  std::int8_t mode;
  std::int8_t teamBattle;
  std::int8_t winLimit;      // a match is won by wins above this
  std::int8_t time;          // 0 no limit, 1..4 (see BtlSetupGetTimeLimit)
  std::int8_t startShuffle;
  std::int8_t pbRule;
  std::int8_t diseaseRule;
  std::int8_t reserveA;
  std::int8_t revenantRule;
  std::int8_t itemSelect;
  std::int8_t reserveB;
  std::int8_t reserveC;
  std::int8_t itemCount[kBtlItemKinds];
  std::uint32_t teamBits;
  std::int32_t gameType;     // 0..38
  std::uint32_t winnerBits;
  std::uint32_t matchBits;
  std::int32_t score;        // 0..999999
  std::int8_t rank;          // challenge rank 1..6
  std::int32_t work[kBtlWorkWords];
  std::int8_t endFlag;
  std::int32_t timeBonus;    // points
  std::int32_t anteRand;
};

// Lifetime of the one record. Every accessor below ignores calls while no record exists (getters
// answer 0), and slot, part, item and work indices outside their ranges.
void BtlSetupAlloc();
void BtlSetupFree();
void BtlSetupReset();
BtlSetup* BtlSetupGet();

int BtlSetupGetMode();
void BtlSetupSetMode(int mode);
int BtlSetupGetGameType();
void BtlSetupSetGameType(int type);
int BtlSetupGetOption(int index);
void BtlSetupSetOption(int index, int value);

int BtlSetupGetKind(int slot);
void BtlSetupSetKind(int slot, int kind);
int BtlSetupGetChara(int slot);
void BtlSetupSetChara(int slot, int chara);
int BtlSetupGetNpcLevel(int slot);
void BtlSetupSetNpcLevel(int slot, int level);
int BtlSetupGetSlotExtra(int slot);
void BtlSetupSetSlotExtra(int slot, int value);
int BtlSetupGetCustom(int slot, int part);
void BtlSetupSetCustom(int slot, int part, int value);
int BtlSetupGetWinCount(int slot);

int BtlSetupGetTeamBattle();
void BtlSetupSetTeamBattle(int flag);
int BtlSetupGetTeam(int slot);
void BtlSetupSetTeam(int slot, int on);
int BtlSetupGetWinLimit();
void BtlSetupSetWinLimit(int value);
int BtlSetupGetTime();
// Index 0..4 of the rule screens gives time 1, 2, 3, 4, 0; an index above 4 gives 4.
void BtlSetupSetTimeIndex(int index);
// The battle's time limit in sixtieths of a second (0 = none) for the time setting, the mode and
// the game type of the record.
std::uint32_t BtlSetupGetTimeLimit();
int BtlSetupGetStartShuffle();
void BtlSetupSetStartShuffle(int flag);
int BtlSetupGetPbRule();
void BtlSetupSetPbRule(int rule);
int BtlSetupGetDiseaseRule();
void BtlSetupSetDiseaseRule(int rule);
int BtlSetupGetRevenantRule();
void BtlSetupSetRevenantRule(int rule);
int BtlSetupGetReserveA();
void BtlSetupSetReserveA(int value);
int BtlSetupGetReserveB();
void BtlSetupSetReserveB(int value);
int BtlSetupGetReserveC();
void BtlSetupSetReserveC(int value);
int BtlSetupGetItemSelect();
void BtlSetupSetItemSelect(int flag);
int BtlSetupGetItemCount(int kind);
void BtlSetupSetItemCount(int kind, int count);
int BtlSetupGetWork(int index);
void BtlSetupSetWork(int index, int value);

void BtlSetupSetWinners(int w0, int w1, int w2, int w3, int w4);
std::uint32_t BtlSetupIsWinner(int slot);
void BtlSetupCheckMatchWinners();
std::uint32_t BtlSetupIsMatchWinner(int slot);
void BtlSetupClearWinners();
void BtlSetupClearResults();

std::int32_t BtlSetupGetScore();
void BtlSetupAddScore(std::int32_t points);
void BtlSetupSetScore(std::int32_t points);
void BtlSetupSetRank(std::int32_t score);
int BtlSetupGetRank();
int BtlSetupGetEndFlag();
void BtlSetupSetEndFlag(int flag);
std::int32_t BtlSetupGetTimeBonus();
void BtlSetupSetTimeBonus(std::int32_t points);
std::int32_t BtlSetupGetAnteRand();
void BtlSetupSetAnteRand(std::int32_t value);
