// Player status records, their item history and the keep buffer that carries player 0's items
// from one battle of a series to the next.
#include "games/krakel/battle/player_status.h"

#include <cstring>

#include "engine/system/vxheap.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_setup.h"

namespace {

// Keeps the player records in one heap block and reaches them by slot through Ps, whose null for a
// bad slot or a missing block turns accessors into no-ops. Items are stored twice, as a count per
// kind and as a packed history in pick-up order; AddHistory and RemoveNewest change both together,
// and Recompute then derives the abilities from the history. The active mask and the keep buffer
// lie outside the block, so BtlPsKeepItems can save items before the records are deleted and
// BtlPsRecoverItem can give them back once new ones exist.
PlayerStatus* gPs = nullptr;
std::uint8_t gActiveMask = 0;  // bit n: slot n (0..7) in play

struct KeepBuffer {
  std::uint8_t flag;  // history length kept, 0 none
  std::uint8_t items[kPsItemKinds];
  std::uint8_t history[kPsHistoryMax / 2];
};
KeepBuffer gKeep{};

// Status bit fields.
constexpr int kPlacedShift = 0, kPlacedWidth = 4;
constexpr int kMarkShift = 8, kMarkWidth = 2;
constexpr int kStateShift = 10, kStateWidth = 3;
constexpr int kInvulnerableShift = 13;
constexpr int kReturnWidth = 10;
constexpr int kSkillShift = 10, kBossKickShift = 11, kItemFlyingShift = 13;
// Slots 8 to 10 have a record but no bit in either mask.
constexpr int kActiveSlots = 8;  // the occupied-slot mask has 8 bits
constexpr int kContactSlots = 8;  // so has the contact mask
constexpr int kSuperStockMax = 3;
constexpr int kSuperGaugeFull = 10;

PlayerStatus* Ps(int slot) { return gPs && slot >= 0 && slot < kPsSlots ? &gPs[slot] : nullptr; }
bool ValidKind(int kind) { return kind >= 0 && kind < kPsItemKinds; }

// For example, in the word 0x0C05 the three bits from bit 10 give 3 and the four bits from bit 0
// give 5.
int Field(std::uint16_t word, int shift, int width) { return (word >> shift) & ((1 << width) - 1); }

// Leaves the other fields of the word alone. A value too wide for its field loses its high bits:
// 1025 put into the 10-bit return countdown is stored as 1.
void PutField(std::uint16_t& word, int shift, int width, int value) {
  const int mask = ((1 << width) - 1) << shift;
  word = static_cast<std::uint16_t>((word & ~mask) | ((value << shift) & mask));
}

// Widening to int keeps the sign, so an ability of -1 reads as -1, while a bad slot reads as 0.
template <class F>
int Read(int slot, F PlayerStatus::*field) {
  const PlayerStatus* ps = Ps(slot);
  return ps ? ps->*field : 0;
}

// Narrows to the field's type without clamping: 300 written to the 8-bit grace is stored as 44.
template <class F>
void Write(int slot, F PlayerStatus::*field, int value) {
  if (PlayerStatus* ps = Ps(slot)) ps->*field = static_cast<F>(value);
}

int ReadBit(int slot, std::uint16_t PlayerStatus::*word, int shift) {
  const PlayerStatus* ps = Ps(slot);
  return ps ? Field(ps->*word, shift, 1) : 0;
}

void WriteBit(int slot, std::uint16_t PlayerStatus::*word, int shift, int on) {
  if (PlayerStatus* ps = Ps(slot)) PutField(ps->*word, shift, 1, on ? 1 : 0);
}

// 1 when the countdown just reached 0.
template <class F>
int Tick(F& counter) {
  // A counter at rest on 0 stays there and answers 0, so the end is reported once; counting on
  // would wrap an unsigned counter to its top.
  if (counter == 0) return 0;
  --counter;
  return counter == 0 ? 1 : 0;
}

// Stops at the limit instead of running on, so a button held for long stays at 255.
void CountHold(int slot, std::uint16_t PlayerStatus::*hold) {
  PlayerStatus* ps = Ps(slot);
  if (ps && ps->*hold < kPsHoldMax) ++(ps->*hold);
}

void SetActive(int slot, bool on) {
  if (slot < 0 || slot >= kActiveSlots) return;
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << slot);
  gActiveMask = static_cast<std::uint8_t>(on ? gActiveMask | bit : gActiveMask & ~bit);
}

// Zeroing also drops the object pointer and sets the life state to in play. The abilities need -1
// because that is their value for none.
void Clear(PlayerStatus& ps) {
  std::memset(&ps, 0, sizeof ps);
  ps.handAbility = -1;
  ps.punchAbility = -1;
}

// The most a player keeps of a kind; 0 for kinds that are used at once.
int Cap(int kind) { return kind == 10 || kind == 11 || kind == 13 ? 0 : kPsHistoryMax; }

// Two entries share a byte: entry 5 is the high half of byte 2. Four bits are enough for the kinds
// 0 to 14.
int Entry(const std::uint8_t* history, int i) { return (history[i / 2] >> (i % 2 * 4)) & 0xf; }

void PutEntry(std::uint8_t* history, int i, int kind) {
  const int shift = i % 2 * 4;
  history[i / 2] = static_cast<std::uint8_t>((history[i / 2] & ~(0xf << shift)) | ((kind & 0xf) << shift));
}

// Replays the history from oldest to newest, so of glove and line bomb the one taken last sets the
// hand ability. Once that one is removed, the next call falls back to the other if it is still
// held.
void Recompute(PlayerStatus& ps) {
  ps.handAbility = -1;
  ps.punchAbility = -1;
  for (int i = 0; i < ps.historyLength; ++i) {
    const int kind = Entry(ps.history, i);
    if (kind == kItemGlove || kind == kItemLineBomb) ps.handAbility = static_cast<std::int8_t>(kind);
    if (kind == kItemPunch) ps.punchAbility = kItemPunch;
  }
}

// Searches from the newest end and closes the gap, so the order of the rest is kept: taking kind 4
// out of 0, 4, 1, 4, 2 leaves 0, 4, 1, 2. Callers run Recompute afterwards, since the abilities
// are not touched here.
int RemoveNewest(PlayerStatus& ps, int kind) {
  if (!ValidKind(kind) || ps.items[kind] == 0) return -1;
  int i = ps.historyLength - 1;
  while (i >= 0 && Entry(ps.history, i) != kind) --i;
  // A count can stand without a history entry, as BtlPsSetItem writes the count alone; the count
  // is then left as it is.
  if (i < 0) return -1;
  for (; i + 1 < ps.historyLength; ++i) PutEntry(ps.history, i, Entry(ps.history, i + 1));
  // Blanks the entry that falls off the end, which now holds a duplicate of its neighbour.
  PutEntry(ps.history, ps.historyLength - 1, 0);
  --ps.historyLength;
  --ps.items[kind];
  return 0;
}

int AddHistory(PlayerStatus& ps, int kind) {
  // The length is tested first, so a full history refuses even the kinds that are never kept.
  if (!ValidKind(kind) || ps.historyLength >= kPsHistoryMax) return -1;
  if (Cap(kind) == 0) return 0;
  if (ps.items[kind] >= Cap(kind)) RemoveNewest(ps, kind);
  PutEntry(ps.history, ps.historyLength, kind);
  ++ps.historyLength;
  ++ps.items[kind];
  return 1;
}

// Leaves the flag of the keep buffer as it was.
void CopyToKeep(const PlayerStatus& ps) {
  std::memcpy(gKeep.items, ps.items, sizeof gKeep.items);
  std::memcpy(gKeep.history, ps.history, sizeof gKeep.history);
}

// Apart from the clearing in BtlPsReset, the disease kind is changed only here, so that
// BtlNpcSetParam is told of each change.
void SetDiseaseOf(int slot, int kind, int frames) {
  PlayerStatus* ps = Ps(slot);
  if (!ps) return;
  ps->disease = static_cast<std::uint8_t>(kind);
  ps->diseaseTime = static_cast<std::int16_t>(frames);
  BtlNpcSetParam(slot, kind);
}

}  // namespace

int BtlPsCreate() {
  // A block that already exists is reused, and its records are reset below like those of a new
  // one.
  if (!gPs) gPs = static_cast<PlayerStatus*>(vlibAlloc(sizeof(PlayerStatus) * kPsSlots));
  if (!gPs) return -1;
  gActiveMask = 0;
  for (int n = 0; n < kPsSlots; ++n) BtlPsReset(n);
  return 0;
}

// The life state becomes in play for the slot whatever its setup kind; the active mask alone tells
// an occupied slot from an empty one.
void BtlPsReset(int slot) {
  PlayerStatus* ps = Ps(slot);
  if (!ps) return;
  Clear(*ps);
  SetActive(slot, BtlSetupGetKind(slot) != 0);
}

// Clearing the pointer makes later accessor calls no-ops. The keep buffer is left alone, as it has
// to last into the next battle.
void BtlPsDelete() {
  vlibFree(gPs);
  gPs = nullptr;
}

bool BtlPsExists() { return gPs != nullptr; }

SprObj* BtlPsGetObj(int slot) {
  PlayerStatus* ps = Ps(slot);
  return ps ? ps->obj : nullptr;
}

void BtlPsSetObj(int slot, SprObj* obj) {
  if (PlayerStatus* ps = Ps(slot)) ps->obj = obj;
}

std::uint32_t BtlPsGetPad(int slot) { return Ps(slot) ? Ps(slot)->pad : 0; }

void BtlPsSetPad(int slot, const std::uint32_t* word) {
  PlayerStatus* ps = Ps(slot);
  if (ps && word) ps->pad = *word;
}

int BtlPsGetDisease(int slot) { return Read(slot, &PlayerStatus::disease); }
int BtlPsGetDiseaseTime(int slot) { return Read(slot, &PlayerStatus::diseaseTime); }
int BtlPsGetDir(int slot) { return Read(slot, &PlayerStatus::facing); }
void BtlPsSetDir(int slot, int dir) { Write(slot, &PlayerStatus::facing, dir); }
int BtlPsGetState(int slot) { return Ps(slot) ? Field(Ps(slot)->bits, kStateShift, kStateWidth) : 0; }

// The active bit follows the life state: any state but in play clears it, the revenant state
// included.
void BtlPsSetState(int slot, int state) {
  PlayerStatus* ps = Ps(slot);
  if (!ps) return;
  PutField(ps->bits, kStateShift, kStateWidth, state);
  SetActive(slot, state == kPsInPlay);
}

int BtlPsGetHp(int slot) { return Read(slot, &PlayerStatus::hp); }
void BtlPsSetHp(int slot, int hp) { Write(slot, &PlayerStatus::hp, hp); }
std::uint8_t BtlPsGetActiveMask() { return gActiveMask; }

// Marks slots 0 to 3 with 1 when still in play and 2 otherwise; after a reset the mark is 0.
void BtlPsMarkEnd() {
  for (int n = 0; n < 4; ++n) {
    if (PlayerStatus* ps = Ps(n)) PutField(ps->bits, kMarkShift, kMarkWidth, BtlPsGetState(n) ? 2 : 1);
  }
}

int BtlPsGetResultMark(int slot) { return Ps(slot) ? Field(Ps(slot)->bits, kMarkShift, kMarkWidth) : 0; }
int BtlPsGetSkill(int slot) { return ReadBit(slot, &PlayerStatus::returnBits, kSkillShift); }
void BtlPsSetSkill(int slot, int on) { WriteBit(slot, &PlayerStatus::returnBits, kSkillShift, on); }
int BtlPsGetBossKick(int slot) { return ReadBit(slot, &PlayerStatus::returnBits, kBossKickShift); }
void BtlPsSetBossKick(int slot, int on) { WriteBit(slot, &PlayerStatus::returnBits, kBossKickShift, on); }
int BtlPsGetItemFlying(int slot) { return ReadBit(slot, &PlayerStatus::returnBits, kItemFlyingShift); }
void BtlPsSetItemFlying(int slot, int on) { WriteBit(slot, &PlayerStatus::returnBits, kItemFlyingShift, on); }
int BtlPsGetInvulnerable(int slot) { return ReadBit(slot, &PlayerStatus::bits, kInvulnerableShift); }
void BtlPsSetInvulnerable(int slot, int on) { WriteBit(slot, &PlayerStatus::bits, kInvulnerableShift, on); }
int BtlPsGetFlag27(int slot) { return Ps(slot) ? Ps(slot)->passBombs : 0; }
void BtlPsSetFlag27(int slot, int on) {
  if (Ps(slot)) Ps(slot)->passBombs = std::uint8_t(on != 0);
}
int BtlPsGetPlaced(int slot) { return Ps(slot) ? Field(Ps(slot)->bits, kPlacedShift, kPlacedWidth) : 0; }

void BtlPsAddPlaced(int slot) {
  const int placed = BtlPsGetPlaced(slot);
  if (Ps(slot) && placed < kPsPlacedMax) PutField(Ps(slot)->bits, kPlacedShift, kPlacedWidth, placed + 1);
}

// The test for 0 matters because -1 would be stored in the four bits as 15.
void BtlPsSubPlaced(int slot) {
  const int placed = BtlPsGetPlaced(slot);
  if (Ps(slot) && placed > 0) PutField(Ps(slot)->bits, kPlacedShift, kPlacedWidth, placed - 1);
}

// The item count may run higher than the number of bombs allowed on the field, so it is capped at
// 8 here.
int BtlPsGetBombCount(int slot) {
  const int count = BtlPsGetItem(slot, kItemBombUp);
  return count < kPsPlacedMax ? count : kPsPlacedMax;
}

int BtlPsGetItem(int slot, int kind) { return Ps(slot) && ValidKind(kind) ? Ps(slot)->items[kind] : 0; }

// Sets the count only; the history and the abilities derived from it do not change.
void BtlPsSetItem(int slot, int kind, int count) {
  if (Ps(slot) && ValidKind(kind)) Ps(slot)->items[kind] = static_cast<std::uint8_t>(count);
}

int BtlPsGetHistoryLength(int slot) { return Read(slot, &PlayerStatus::historyLength); }

// Answers -1 rather than 0 when there is no such entry, because 0 is a real kind, the fire up.
int BtlPsGetHistoryEntry(int slot, int index) {
  const PlayerStatus* ps = Ps(slot);
  return ps && index >= 0 && index < ps->historyLength ? Entry(ps->history, index) : -1;
}

int BtlPsGetHandAbility(int slot) { return Read(slot, &PlayerStatus::handAbility); }
int BtlPsGetPunchAbility(int slot) { return Read(slot, &PlayerStatus::punchAbility); }
int BtlPsGetGrace(int slot) { return Read(slot, &PlayerStatus::grace); }
void BtlPsSetGrace(int slot, int frames) { Write(slot, &PlayerStatus::grace, frames); }
int BtlPsTickGrace(int slot) { return Ps(slot) ? Tick(Ps(slot)->grace) : 0; }
int BtlPsGetReturnTime(int slot) { return Ps(slot) ? Field(Ps(slot)->returnBits, 0, kReturnWidth) : 0; }

void BtlPsSetReturnTime(int slot, int frames) {
  if (PlayerStatus* ps = Ps(slot)) PutField(ps->returnBits, 0, kReturnWidth, frames);
}

// The countdown shares its word with the flag bits, so it cannot be passed to Tick by reference;
// the answer is likewise 1 only on the step from 1 to 0.
int BtlPsTickReturnTime(int slot) {
  const int left = BtlPsGetReturnTime(slot);
  if (left == 0) return 0;
  BtlPsSetReturnTime(slot, left - 1);
  return left == 1 ? 1 : 0;
}

int BtlPsGetHoldA(int slot) { return Read(slot, &PlayerStatus::holdA); }
int BtlPsGetHoldB(int slot) { return Read(slot, &PlayerStatus::holdB); }
int BtlPsGetHoldL(int slot) { return Read(slot, &PlayerStatus::holdL); }
void BtlPsCountHoldA(int slot) { CountHold(slot, &PlayerStatus::holdA); }
void BtlPsCountHoldB(int slot) { CountHold(slot, &PlayerStatus::holdB); }
void BtlPsCountHoldL(int slot) { CountHold(slot, &PlayerStatus::holdL); }
void BtlPsClearHoldA(int slot) { Write(slot, &PlayerStatus::holdA, 0); }
void BtlPsClearHoldB(int slot) { Write(slot, &PlayerStatus::holdB, 0); }
void BtlPsClearHoldL(int slot) { Write(slot, &PlayerStatus::holdL, 0); }
int BtlPsGetSpeed(int slot) { return Read(slot, &PlayerStatus::speed); }
void BtlPsSetSpeed(int slot, int speed) { Write(slot, &PlayerStatus::speed, speed); }
int BtlPsGetRevenantState(int slot) { return Read(slot, &PlayerStatus::revenantState); }
void BtlPsSetRevenantState(int slot, int state) { Write(slot, &PlayerStatus::revenantState, state); }
int BtlPsGetSuperBomb(int slot) { return Read(slot, &PlayerStatus::superStock); }

void BtlPsUseSuperBomb(int slot) {
  PlayerStatus* ps = Ps(slot);
  if (ps && ps->superStock > 0) --ps->superStock;
}

int BtlPsGetSuperGauge(int slot) { return Read(slot, &PlayerStatus::superGauge); }

// With a stock of 3 the gauge stands still. Otherwise the tenth call takes it from 9 to 10, which
// adds one to the stock and starts the gauge again at 0.
int BtlPsAddSuperGauge(int slot) {
  PlayerStatus* ps = Ps(slot);
  if (!ps || ps->superStock >= kSuperStockMax) return 0;
  if (++ps->superGauge < kSuperGaugeFull) return 0;
  ++ps->superStock;
  ps->superGauge = 0;
  return 1;
}

int BtlPsTouching(int a, int b) {
  const PlayerStatus* ps = Ps(a);
  return ps && b >= 0 && b < kContactSlots ? (ps->contact >> b) & 1 : 0;
}

// Contact is stored in both records, so the two slots must change together; the answer is the
// state before the call.
int BtlPsSetTouching(int a, int b) {
  const int was = BtlPsTouching(a, b);
  if (Ps(a) && Ps(b) && a < kContactSlots && b < kContactSlots) {
    Ps(a)->contact = static_cast<std::uint8_t>(Ps(a)->contact | (1u << b));
    Ps(b)->contact = static_cast<std::uint8_t>(Ps(b)->contact | (1u << a));
  }
  return was;
}

int BtlPsClearTouching(int a, int b) {
  const int was = BtlPsTouching(a, b);
  if (Ps(a) && Ps(b) && a < kContactSlots && b < kContactSlots) {
    Ps(a)->contact = static_cast<std::uint8_t>(Ps(a)->contact & ~(1u << b));
    Ps(b)->contact = static_cast<std::uint8_t>(Ps(b)->contact & ~(1u << a));
  }
  return was;
}

void BtlPsSetDisease(int slot, int kind, int modelSlot) {
  if (!Ps(slot)) return;
  // A cure keeps the old time, which BtlPsTickDisease ignores once the kind is 0. A new disease
  // lasts 960 frames under the disease rule and is permanent, at -1, without it.
  const int frames = kind == 0 ? Ps(slot)->diseaseTime : BtlSetupGetDiseaseRule() ? kPsDiseaseFrames : -1;
  SetDiseaseOf(slot, kind, frames);
  // A disease darkens the character; a cure gives it its own light back.
  BtlCharaSetLook(modelSlot, kind ? kBtlLookDark : kBtlLookOwn);
}

int BtlPsTickDisease(int slot) {
  PlayerStatus* ps = Ps(slot);
  // A time of -1 never counts down, which is what makes a disease permanent.
  if (!ps || ps->disease == 0 || ps->diseaseTime <= 0) return 0;
  if (--ps->diseaseTime > 0) return 0;
  // The character's look is not changed here; the answer 1 tells the caller that the disease has
  // just ended.
  SetDiseaseOf(slot, 0, 0);
  return 1;
}

// The copy takes over the time left instead of starting afresh. A healthy source cures the target,
// but then the look stays as it is.
void BtlPsCopyDisease(int from, int to, int modelSlot) {
  if (!Ps(from) || !Ps(to)) return;
  SetDiseaseOf(to, Ps(from)->disease, Ps(from)->diseaseTime);
  // The catch shows as the diseased darkening of the catcher.
  if (Ps(to)->disease) BtlCharaSetLook(modelSlot, kBtlLookDark);
}

void BtlPsMoveDisease(int from, int to) {
  if (!Ps(from) || !Ps(to)) return;
  BtlPsCopyDisease(from, to, -1);
  SetDiseaseOf(from, 0, 0);
}

void BtlPsSwapDisease(int a, int b) {
  if (!Ps(a) || !Ps(b)) return;
  // Saved first, since the next call overwrites the record of a.
  const int kind = Ps(a)->disease, frames = Ps(a)->diseaseTime;
  SetDiseaseOf(a, Ps(b)->disease, Ps(b)->diseaseTime);
  SetDiseaseOf(b, kind, frames);
}

// Taking a held glove, punch or line bomb again moves it to the newest place, so it can become the
// hand ability again. Its old entry goes first, which makes room even when the history is full.
int BtlPsApplyItem(int slot, int kind) {
  PlayerStatus* ps = Ps(slot);
  if (!ps) return -1;
  // Glove, punch and line bomb are held once each.
  if (kind == kItemGlove || kind == kItemPunch || kind == kItemLineBomb) RemoveNewest(*ps, kind);
  const int result = AddHistory(*ps, kind);
  Recompute(*ps);
  return result;
}

int BtlPsRemoveItem(int slot, int kind) {
  PlayerStatus* ps = Ps(slot);
  if (!ps) return -1;
  const int result = RemoveNewest(*ps, kind);
  Recompute(*ps);
  return result;
}

// Looks at the newest entry alone: if that is the last fire up or bomb up, nothing is dropped and
// older items are not tried. Answers the kind dropped, or -1.
int BtlPsDropNewest(int slot) {
  PlayerStatus* ps = Ps(slot);
  if (!ps) return -1;
  int kind = ps->historyLength ? Entry(ps->history, ps->historyLength - 1) : -1;
  // A player never drops the last fire up or the last bomb up.
  if ((kind == kItemFireUp || kind == kItemBombUp) && ps->items[kind] < 2) kind = -1;
  if (kind >= 0) RemoveNewest(*ps, kind);
  Recompute(*ps);
  return kind;
}

void BtlPsKeepItems() {
  PlayerStatus* ps = Ps(0);
  if (!ps) return;
  // Read before the door is removed, so a held door counts in the flag though it is not in the
  // copied items.
  gKeep.flag = ps->historyLength;
  BtlPsRemoveItem(0, kItemDoor);
  CopyToKeep(*ps);
}

void BtlPsClearSkills(int slot) {
  PlayerStatus* ps = Ps(slot);
  if (!ps) return;
  // Removes one item of each kind; a kind that is not held is passed over.
  for (int kind : {kItemKick, kItemGlove, kItemPunch, kItemBounceBomb, kItemPierceBomb, kItemLineBomb}) {
    BtlPsRemoveItem(slot, kind);
  }
  // Copied before the speed up is taken away, so the kept items still include it.
  CopyToKeep(*ps);
  BtlPsRemoveItem(slot, kItemSpeedUp);
}

// Expects a slot without items, as after BtlPsReset: the history length comes from the
// applications, and the kept history must match it entry for entry.
void BtlPsRecoverItem(int slot) {
  PlayerStatus* ps = Ps(slot);
  if (!ps) return;
  for (int kind = 0; kind < kPsItemKinds; ++kind) {
    for (int n = 0; n < gKeep.items[kind]; ++n) BtlPsApplyItem(slot, kind);
  }
  // The applications above restore the counts; the kept history restores their order.
  std::memcpy(ps->history, gKeep.history, sizeof ps->history);
  // Needed again because the order decides the hand ability: applying by kind puts 4 before 6 and
  // gives 6, while a kept order of 6, 4 gives 4.
  Recompute(*ps);
}

std::int32_t ChallengeItemRecord[kItemRecordWords] = {};

// Does not look at word 0, so the caller has to check the set flag. The items are added to what
// the slot already holds.
void BtlPsApplyItemRecord(int slot, const std::int32_t record[kItemRecordWords]) {
  for (int kind = kItemFireUp; kind <= kItemSpeedUp; ++kind)
    for (int n = 0; n < record[1 + kind]; ++n) BtlPsApplyItem(slot, kind);
  // Kinds 3 to 6 map to words 4 to 7, so the punch, kind 5, is read from word 6.
  for (int kind = kItemKick; kind <= kItemLineBomb; ++kind)
    if (record[4 + kind - kItemKick] == 1) BtlPsApplyItem(slot, kind);
  if (record[8] == 1) BtlPsApplyItem(slot, kItemBounceBomb);
  if (record[8] == 2) BtlPsApplyItem(slot, kItemPierceBomb);
}

// Empties the keep buffer only; the player records and ChallengeItemRecord are not affected.
void BtlPsClearGlobals() { gKeep = KeepBuffer{}; }
int BtlPsGetKeptFlag() { return gKeep.flag; }
