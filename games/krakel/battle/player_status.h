// Player status: one record per player slot with its items and their order, the abilities they
// give, bombs placed, life state, disease, pad word, super-bomb gauge and the character code's
// timers and flags. The records outlive the slot's character objects.
#pragma once

#include <cstdint>

struct SprObj;

constexpr int kPsSlots = 11;
constexpr int kPsItemKinds = 15;
constexpr int kPsHistoryMax = 64;   // entries
constexpr int kPsPlacedMax = 8;     // bombs on the field
constexpr int kPsHoldMax = 255;     // frames
constexpr int kPsDiseaseFrames = 960;  // frames a disease lasts under the disease rule

// Life states.
constexpr int kPsInPlay = 0;
constexpr int kPsKilled = 1;
constexpr int kPsCrushed = 2;
constexpr int kPsOut = 3;
constexpr int kPsRevenant = 4;

// Item kinds the status treats apart.
constexpr int kItemFireUp = 0;
constexpr int kItemBombUp = 1;
constexpr int kItemSpeedUp = 2;
constexpr int kItemKick = 3;
constexpr int kItemGlove = 4;
constexpr int kItemPunch = 5;
constexpr int kItemLineBomb = 6;
constexpr int kItemBounceBomb = 7;
constexpr int kItemPierceBomb = 8;
constexpr int kItemDoor = 12;
constexpr int kItemSpeedDown = 14;

struct PlayerStatus {
  std::uint16_t bits;        // 0-3 bombs placed, 8-9 result mark, 10-12 life state, 13 invulnerable
  std::uint8_t disease;      // 0 healthy, else the disease kind
  std::uint8_t grace;        // frames left safe from stun and blasts
  std::int8_t hp;            // blast hits the character can take
  std::uint16_t returnBits;  // 0-9 return countdown (frames), 10 skill, 11 boss kick, 13 item flying
  std::uint8_t historyLength;  // entries
  std::int16_t diseaseTime;  // frames until the disease ends, -1 permanent
  std::int8_t handAbility;   // 4 lift and throw, 6 line of bombs, -1 none
  std::int8_t punchAbility;  // 5 punch, -1 none
  std::uint16_t holdA, holdB, holdL;  // frames held, at most 255
  std::uint8_t items[kPsItemKinds];
  std::uint8_t history[kPsHistoryMax / 2];  // 4-bit kinds, oldest first, low half first
  std::uint8_t contact;      // bit n: touching player n
  std::uint32_t pad;         // battle pad word of this frame
  std::uint16_t speed;       // 1/4096 cell per frame
  SprObj* obj;
  std::int8_t revenantState;
  std::int8_t facing;
  std::int8_t superStock;    // 0..3
  std::int16_t superGauge;   // 0..9
  std::uint8_t passBombs;    // 1 while the slot's moves ignore bombs and items
};

// Life cycle. Create answers -1 when allocation fails, else 0.
int BtlPsCreate();
void BtlPsReset(int slot);
void BtlPsDelete();
bool BtlPsExists();

// Accessors by slot; all ignore a slot outside 0..10 or a missing block (getters answer 0).
SprObj* BtlPsGetObj(int slot);
void BtlPsSetObj(int slot, SprObj* obj);
std::uint32_t BtlPsGetPad(int slot);
void BtlPsSetPad(int slot, const std::uint32_t* word);
int BtlPsGetDisease(int slot);
int BtlPsGetDiseaseTime(int slot);
int BtlPsGetDir(int slot);
void BtlPsSetDir(int slot, int dir);
int BtlPsGetState(int slot);
void BtlPsSetState(int slot, int state);
int BtlPsGetHp(int slot);
void BtlPsSetHp(int slot, int hp);
std::uint8_t BtlPsGetActiveMask();
void BtlPsMarkEnd();
int BtlPsGetResultMark(int slot);
int BtlPsGetSkill(int slot);
void BtlPsSetSkill(int slot, int on);
int BtlPsGetBossKick(int slot);
void BtlPsSetBossKick(int slot, int on);
int BtlPsGetItemFlying(int slot);
void BtlPsSetItemFlying(int slot, int on);
int BtlPsGetInvulnerable(int slot);
void BtlPsSetInvulnerable(int slot, int on);
int BtlPsGetFlag27(int slot);  // passBombs
void BtlPsSetFlag27(int slot, int on);
int BtlPsGetPlaced(int slot);
void BtlPsAddPlaced(int slot);
void BtlPsSubPlaced(int slot);
int BtlPsGetBombCount(int slot);
int BtlPsGetItem(int slot, int kind);
void BtlPsSetItem(int slot, int kind, int count);
int BtlPsGetHistoryLength(int slot);
int BtlPsGetHistoryEntry(int slot, int index);
int BtlPsGetHandAbility(int slot);
int BtlPsGetPunchAbility(int slot);
int BtlPsGetGrace(int slot);
void BtlPsSetGrace(int slot, int frames);
int BtlPsTickGrace(int slot);
int BtlPsGetReturnTime(int slot);
void BtlPsSetReturnTime(int slot, int frames);
int BtlPsTickReturnTime(int slot);
int BtlPsGetHoldA(int slot);
int BtlPsGetHoldB(int slot);
int BtlPsGetHoldL(int slot);
void BtlPsCountHoldA(int slot);
void BtlPsCountHoldB(int slot);
void BtlPsCountHoldL(int slot);
void BtlPsClearHoldA(int slot);
void BtlPsClearHoldB(int slot);
void BtlPsClearHoldL(int slot);
int BtlPsGetSpeed(int slot);
void BtlPsSetSpeed(int slot, int speed);
int BtlPsGetRevenantState(int slot);
void BtlPsSetRevenantState(int slot, int state);
int BtlPsGetSuperBomb(int slot);
void BtlPsUseSuperBomb(int slot);
int BtlPsGetSuperGauge(int slot);
// 1 when a bomb of the slot's raised the stock.
int BtlPsAddSuperGauge(int slot);
int BtlPsTouching(int a, int b);
int BtlPsSetTouching(int a, int b);
int BtlPsClearTouching(int a, int b);

// Diseases. Giving one (or passing it on by a copy) darkens the models of the model slot, a cure
// lights them as before.
void BtlPsSetDisease(int slot, int kind, int modelSlot);
int BtlPsTickDisease(int slot);
void BtlPsCopyDisease(int from, int to, int modelSlot);
void BtlPsMoveDisease(int from, int to);
void BtlPsSwapDisease(int a, int b);

// Items: Apply answers 1 when added, 0 when the kind is never kept, -1 when refused.
int BtlPsApplyItem(int slot, int kind);
int BtlPsRemoveItem(int slot, int kind);
int BtlPsDropNewest(int slot);
void BtlPsKeepItems();
void BtlPsClearSkills(int slot);
void BtlPsRecoverItem(int slot);
void BtlPsClearGlobals();
int BtlPsGetKeptFlag();

// What a challenge battle adds to player 0's start, chosen on the item select before it: word 0
// the set flag (1 use the record), words 1..3 the amounts of item kinds 0..2, words 4..7 the
// counts of kinds 3..6, word 8 the count of kind 7 plus twice the count of kind 8. The battle
// series clears the flag at its end.
constexpr int kItemRecordWords = 9;
extern std::int32_t ChallengeItemRecord[kItemRecordWords];
// Gives the slot the record's items: kinds 0..2 by their amounts, one at a time; kinds 3..6 whose
// count is exactly 1; kind 7 when word 8 is 1, kind 8 when it is 2.
void BtlPsApplyItemRecord(int slot, const std::int32_t record[kItemRecordWords]);
