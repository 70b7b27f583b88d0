// The battle setup record and its accessors.
#include "games/krakel/battle/btl_setup.h"

#include <algorithm>
#include <cstring>

#include "engine/system/vxheap.h"

namespace {

// Holds one heap-allocated battle record and gives the rest of the game guarded access to it.
// BtlSetupAlloc has to run first, because the accessors go through gSetup and fall back to 0 or do
// nothing while it is null. Menu choices are stored as small integers, and a few getters derive
// something from them, such as the time limit from time, mode and game type. Results come back in
// steps: BtlSetupSetWinners counts a battle's wins, BtlSetupCheckMatchWinners then compares the
// totals with the win limit, and the clear functions start the count again.
BtlSetup* gSetup = nullptr;

// Null covers both a missing record and a slot outside 0..10, so callers need just one test.
BtlSetupSlot* Slot(int slot) {
  return gSetup && slot >= 0 && slot < kBtlSlots ? &gSetup->slots[slot] : nullptr;
}

template <class F>
int Read(F BtlSetup::*field) {
  return gSetup ? gSetup->*field : 0;
}

// The value is narrowed to the field's own type without a range check: 200 written to an 8-bit
// signed field reads back as -56.
template <class F>
void Write(F BtlSetup::*field, int value) {
  if (gSetup) gSetup->*field = static_cast<F>(value);
}

template <class F>
int ReadSlot(int slot, F BtlSetupSlot::*field) {
  BtlSetupSlot* s = Slot(slot);
  return s ? s->*field : 0;
}

template <class F>
void WriteSlot(int slot, F BtlSetupSlot::*field, int value) {
  if (BtlSetupSlot* s = Slot(slot)) s->*field = static_cast<F>(value);
}

// Tests the record as well as the index, so a caller may dereference gSetup once this returns
// true.
bool InRange(int index, int count) { return gSetup && index >= 0 && index < count; }

// Yields the masked bit, not 1: slot 3 gives 8 when set. The range test also keeps the shift below
// 32, beyond which it would be undefined.
std::uint32_t SlotBit(std::uint32_t bits, int slot) {
  return slot >= 0 && slot < 32 ? bits & (1u << slot) : 0;
}

// Score at or above column n gives rank n + 1. The fifth value of types 18..20 is ours: the
// rows descend, so it lies between 21100 and 0; 20100 matches the other challenge row.
constexpr std::int32_t kRankEasy[6] = {400100, 300100, 34100, 25100, 20100, 0};
constexpr std::int32_t kRankHard[6] = {300100, 200100, 24100, 21100, 20100, 0};
constexpr std::int32_t kRankOther[6] = {81000, 78000, 76000, 75000, 45000, 0};

// Game types outside 15..20 fall through to the last row.
const std::int32_t* RankRow(int gameType) {
  if (gameType >= 15 && gameType <= 17) return kRankEasy;
  if (gameType >= 18 && gameType <= 20) return kRankHard;
  return kRankOther;
}

constexpr int kBossGameType = 14;

}  // namespace

// A second call keeps the existing record and its contents. A null allocation is tolerated, since
// the reset returns early on it.
void BtlSetupAlloc() {
  if (gSetup) return;
  gSetup = static_cast<BtlSetup*>(vlibAlloc(sizeof(BtlSetup)));
  BtlSetupReset();
}

// Clearing the pointer turns later accessor calls into no-ops, but a pointer obtained earlier from
// BtlSetupGet dangles from here on.
void BtlSetupFree() {
  vlibFree(gSetup);
  gSetup = nullptr;
}

BtlSetup* BtlSetupGet() { return gSetup; }

void BtlSetupReset() {
  if (!gSetup) return;
  // Must come before the defaults below, which it would otherwise wipe. It also leaves mode at
  // story and the results empty.
  std::memset(gSetup, 0, sizeof *gSetup);
  for (int n = 0; n < kBtlSlots; ++n) {
    BtlSetupSlot& s = gSetup->slots[n];
    // Slot 0 starts as the human and slots 1..10 as computer players, each with the character
    // number equal to its slot.
    s.kind = n == 0 ? 1 : 2;
    s.chara = static_cast<std::int8_t>(n);
    s.npcLevel = 1;
    std::memset(s.custom, 0xff, sizeof s.custom);
  }
  gSetup->winLimit = 2;
  gSetup->time = 3;
  gSetup->diseaseRule = 1;
  // An unset work word therefore reads -1, while an index out of range reads 0.
  for (std::int32_t& w : gSetup->work) w = -1;
}

int BtlSetupGetMode() { return Read(&BtlSetup::mode); }
void BtlSetupSetMode(int mode) { Write(&BtlSetup::mode, mode); }
int BtlSetupGetGameType() { return Read(&BtlSetup::gameType); }
void BtlSetupSetGameType(int type) { Write(&BtlSetup::gameType, type); }
int BtlSetupGetOption(int index) { return InRange(index, 8) ? gSetup->options[index] : 0; }
void BtlSetupSetOption(int index, int value) {
  if (InRange(index, 8)) gSetup->options[index] = static_cast<std::int8_t>(value);
}

int BtlSetupGetKind(int slot) { return ReadSlot(slot, &BtlSetupSlot::kind); }
void BtlSetupSetKind(int slot, int kind) { WriteSlot(slot, &BtlSetupSlot::kind, kind); }
int BtlSetupGetChara(int slot) { return ReadSlot(slot, &BtlSetupSlot::chara); }
void BtlSetupSetChara(int slot, int chara) { WriteSlot(slot, &BtlSetupSlot::chara, chara); }
int BtlSetupGetNpcLevel(int slot) { return ReadSlot(slot, &BtlSetupSlot::npcLevel); }
void BtlSetupSetNpcLevel(int slot, int level) { WriteSlot(slot, &BtlSetupSlot::npcLevel, level); }
int BtlSetupGetSlotExtra(int slot) { return ReadSlot(slot, &BtlSetupSlot::extra); }
void BtlSetupSetSlotExtra(int slot, int value) { WriteSlot(slot, &BtlSetupSlot::extra, value); }
int BtlSetupGetWinCount(int slot) { return ReadSlot(slot, &BtlSetupSlot::wins); }

// The parts are unsigned, so an empty part reads 255, distinct from the 0 returned for a bad slot
// or part.
int BtlSetupGetCustom(int slot, int part) {
  BtlSetupSlot* s = Slot(slot);
  return s && part >= 0 && part < kBtlCustomParts ? s->custom[part] : 0;
}

void BtlSetupSetCustom(int slot, int part, int value) {
  BtlSetupSlot* s = Slot(slot);
  if (s && part >= 0 && part < kBtlCustomParts) s->custom[part] = static_cast<std::uint8_t>(value);
}

int BtlSetupGetTeamBattle() { return Read(&BtlSetup::teamBattle); }
void BtlSetupSetTeamBattle(int flag) { Write(&BtlSetup::teamBattle, flag); }
int BtlSetupGetTeam(int slot) { return gSetup && SlotBit(gSetup->teamBits, slot) ? 1 : 0; }

// Accepts bits 0..31, wider than the eleven player slots.
void BtlSetupSetTeam(int slot, int on) {
  if (!gSetup || slot < 0 || slot >= 32) return;
  if (on) {
    gSetup->teamBits |= 1u << slot;
  } else {
    gSetup->teamBits &= ~(1u << slot);
  }
}

int BtlSetupGetWinLimit() { return Read(&BtlSetup::winLimit); }
void BtlSetupSetWinLimit(int value) { Write(&BtlSetup::winLimit, value); }
int BtlSetupGetTime() { return Read(&BtlSetup::time); }

void BtlSetupSetTimeIndex(int index) {
  // The rule screens list the limits first and "none" last.
  constexpr std::int8_t kTimeOfIndex[5] = {1, 2, 3, 4, 0};
  // Negative indices also end up as 4, the longest limit.
  if (gSetup) gSetup->time = index >= 0 && index <= 4 ? kTimeOfIndex[index] : 4;
}

// At 60 per second, setting 2 gives 7200, or two minutes, and setting 4 gives four.
std::uint32_t BtlSetupGetTimeLimit() {
  if (!gSetup) return 0;
  const bool versus = gSetup->mode == kBtlModeVersus;
  switch (gSetup->time) {
    case 0: return 0;
    // Versus plays 90 seconds here, other modes 60.
    case 1: return versus ? 5400 : 3600;
    case 2: return 7200;
    case 4: return 14400;
    // Setting 3 means three minutes, or five for game type 14 outside versus. A stored value
    // outside 0..4 also lands here and gets 10800.
    default: return gSetup->gameType == kBossGameType && !versus && gSetup->time == 3 ? 18000 : 10800;
  }
}

int BtlSetupGetStartShuffle() { return Read(&BtlSetup::startShuffle); }
void BtlSetupSetStartShuffle(int flag) { Write(&BtlSetup::startShuffle, flag); }
int BtlSetupGetPbRule() { return Read(&BtlSetup::pbRule); }
void BtlSetupSetPbRule(int rule) { Write(&BtlSetup::pbRule, rule); }
int BtlSetupGetDiseaseRule() { return Read(&BtlSetup::diseaseRule); }
void BtlSetupSetDiseaseRule(int rule) { Write(&BtlSetup::diseaseRule, rule); }
int BtlSetupGetRevenantRule() { return Read(&BtlSetup::revenantRule); }
void BtlSetupSetRevenantRule(int rule) { Write(&BtlSetup::revenantRule, rule); }
int BtlSetupGetReserveA() { return Read(&BtlSetup::reserveA); }
void BtlSetupSetReserveA(int value) { Write(&BtlSetup::reserveA, value); }
int BtlSetupGetReserveB() { return Read(&BtlSetup::reserveB); }
void BtlSetupSetReserveB(int value) { Write(&BtlSetup::reserveB, value); }
int BtlSetupGetReserveC() { return Read(&BtlSetup::reserveC); }
void BtlSetupSetReserveC(int value) { Write(&BtlSetup::reserveC, value); }
int BtlSetupGetItemSelect() { return Read(&BtlSetup::itemSelect); }
void BtlSetupSetItemSelect(int flag) { Write(&BtlSetup::itemSelect, flag); }

int BtlSetupGetItemCount(int kind) { return InRange(kind, kBtlItemKinds) ? gSetup->itemCount[kind] : 0; }
void BtlSetupSetItemCount(int kind, int count) {
  if (InRange(kind, kBtlItemKinds)) gSetup->itemCount[kind] = static_cast<std::int8_t>(count);
}

int BtlSetupGetWork(int index) { return InRange(index, kBtlWorkWords) ? gSetup->work[index] : 0; }
void BtlSetupSetWork(int index, int value) {
  if (InRange(index, kBtlWorkWords)) gSetup->work[index] = value;
}

// The winner bits are replaced on each call but the win counts accumulate, so call it once per
// battle; a repeat would count the same win twice.
void BtlSetupSetWinners(int w0, int w1, int w2, int w3, int w4) {
  if (!gSetup) return;
  const int flags[kBtlResultSlots] = {w0, w1, w2, w3, w4};
  gSetup->winnerBits = 0;
  for (int n = 0; n < kBtlResultSlots; ++n) {
    if (!flags[n]) continue;
    gSetup->winnerBits |= 1u << n;
    ++gSetup->slots[n].wins;
  }
}

// Nonzero means winner; the value is the slot's bit, so test it against 0 and not against 1.
std::uint32_t BtlSetupIsWinner(int slot) { return gSetup ? SlotBit(gSetup->winnerBits, slot) : 0; }

void BtlSetupCheckMatchWinners() {
  if (!gSetup) return;
  gSetup->matchBits = 0;
  for (int n = 0; n < kBtlResultSlots; ++n) {
    // The comparison is strict: with the default limit of 2, a slot needs its third win. Several
    // slots can qualify at once.
    if (gSetup->slots[n].wins > gSetup->winLimit) gSetup->matchBits |= 1u << n;
  }
}

std::uint32_t BtlSetupIsMatchWinner(int slot) { return gSetup ? SlotBit(gSetup->matchBits, slot) : 0; }

// Leaves matchBits alone, so the match result stays readable until BtlSetupClearResults or the
// next check.
void BtlSetupClearWinners() {
  if (!gSetup) return;
  gSetup->winnerBits = 0;
  for (int n = 0; n < kBtlResultSlots; ++n) gSetup->slots[n].wins = 0;
}

void BtlSetupClearResults() {
  BtlSetupClearWinners();
  if (gSetup) gSetup->matchBits = 0;
}

std::int32_t BtlSetupGetScore() { return Read(&BtlSetup::score); }

// Only the upper end is capped; a negative score is stored as given.
void BtlSetupSetScore(std::int32_t points) {
  if (gSetup) gSetup->score = points > kBtlScoreMax ? kBtlScoreMax : points;
}

// For example, 999000 plus 5000 sums to 1004000 and is stored as 999999.
void BtlSetupAddScore(std::int32_t points) {
  // Summed in 64 bits so that a wild bonus cannot wrap below the cap.
  if (gSetup) BtlSetupSetScore(static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{gSetup->score} + points, kBtlScoreMax)));
}

// Ranks the score passed in, not the stored one, against the row for the record's game type, which
// must be set beforehand. The search stops at the first threshold reached: 26000 in game type 15
// fails 400100, 300100 and 34100, passes 25100 and gets rank 4. Stopping at column 5 gives even a
// negative score rank 6.
void BtlSetupSetRank(std::int32_t score) {
  if (!gSetup) return;
  const std::int32_t* row = RankRow(gSetup->gameType);
  int n = 0;
  while (n < 5 && score < row[n]) ++n;
  gSetup->rank = static_cast<std::int8_t>(n + 1);
}

int BtlSetupGetRank() { return Read(&BtlSetup::rank); }
int BtlSetupGetEndFlag() { return Read(&BtlSetup::endFlag); }
void BtlSetupSetEndFlag(int flag) { Write(&BtlSetup::endFlag, flag); }
std::int32_t BtlSetupGetTimeBonus() { return Read(&BtlSetup::timeBonus); }
void BtlSetupSetTimeBonus(std::int32_t points) { Write(&BtlSetup::timeBonus, points); }
std::int32_t BtlSetupGetAnteRand() { return Read(&BtlSetup::anteRand); }
void BtlSetupSetAnteRand(std::int32_t value) { Write(&BtlSetup::anteRand, value); }
