// The block of computer-player records, its creation and reset, the per-level tables, the pad
// word, the per-frame drive and the notifications from the character control.
#include <cstring>
#include <utility>

#include "engine/system/vlibdebug.h"
#include "engine/system/vxheap.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/npc/npc_brain.h"
#include "games/krakel/npc/npc_entry.h"

namespace {

// One row per level. NpcLevelOf and NpcNotifyPb mask the level to 0..3 before indexing, so the
// table has to keep four rows.
constexpr NpcLevel kLevels[4] = {
    {3, 20, 60, 2, 2, 230},
    {3, 10, 15, 128, 128, 128},
    {4, 5, 5, 204, 230, 25},
    {4, 2, 1, 243, 243, 12},
};
constexpr int kVersusSlots = 4;      // slots that can be opponents
constexpr int kNetThinkers = 4;      // re-plan turns go round slots 0..3 in network versus
constexpr int kActionLast = 49;      // larger action states are not told
constexpr int kActBusy = 22;         // the character is busy: no plan runs
constexpr int kCharaEdgeWalker = 28; // walks the border ring
constexpr int kStartDelayBase = 90, kStartDelayRand = 60;  // frames
constexpr int kPsAllyDown = 5;
constexpr int kCorridorReach = 4;    // cells
constexpr std::uint16_t kPadCross = 0x20;

BtlNpcBlock* gBlock = nullptr;

bool Versus() { return BtlSetupGetMode() == kBtlModeVersus; }

// Sorts the enemy slots by wins, most first, swapping both arrays together so that a slot stays
// with its count. Slots 1, 2, 3 with 1, 3 and 2 wins give the order 2, 3, 1.
void ChoosePreferences(BtlNpc& npc) {
  int order[5] = {}, wins[5] = {}, n = 0;
  for (int j = 0; j < 5; ++j)
    if (npc.enemies & (1u << j)) {
      order[n] = j;
      wins[n++] = BtlSetupGetWinCount(j);
    }
  for (int p = 0; p + 1 < n; ++p)
    for (int q = p + 1; q < n; ++q)
      if (wins[p] < wins[q]) {
        std::swap(order[p], order[q]);
        std::swap(wins[p], wins[q]);
      }
  for (int i = 0; i < 3; ++i) npc.targetChoice[i] = std::int8_t(order[i]);
}

// Takes the first preferred slot that is in play. DriveSlot repeats this each frame, so the target
// moves on when the favourite drops out and returns with it; with none in play the old target
// stays.
void ChooseTarget(BtlNpc& npc) {
  for (const std::int8_t choice : npc.targetChoice)
    if (choice >= 0 && BtlPsGetState(choice) == kPsInPlay) {
      npc.target = choice;
      return;
    }
}

// Bits are only added here, so the record must be zeroed first. Without teams each other slot
// counts as an enemy, whatever its kind; with teams slots of kind 0 are left out and humanEnemies
// stays empty.
void SetMasks(BtlNpc& npc, int slot) {
  const bool teams = BtlSetupGetTeamBattle() == 1;
  for (int j = 0; j < kVersusSlots; ++j) {
    if (j == slot) continue;
    const std::uint16_t bit = std::uint16_t(1u << j);
    if (!teams) {
      npc.enemies |= bit;
      if (BtlSetupGetKind(j) == 1) npc.humanEnemies |= bit;
    } else if (BtlSetupGetKind(j) != 0) {
      (BtlSetupGetTeam(j) == BtlSetupGetTeam(slot) ? npc.allies : npc.enemies) |= bit;
    }
  }
}

void ViewOpponents(BtlNpc& npc) {
  std::uint16_t targets = 0;
  for (int j = 0; j < kVersusSlots; ++j)
    if (BtlPsGetReturnTime(j) == 0) targets |= std::uint16_t(1u << j);
  targets &= BtlPsGetActiveMask() & 0xff;
  targets &= npc.enemies;
  // Human opponents crowd out the computer ones: targets 1110 with humanEnemies 0010 leave 0010.
  // With no human among the targets the mask stays as it is.
  if (targets & npc.humanEnemies) targets &= npc.humanEnemies;
  npc.targets = npc.rvTargets = targets;
  // Drawn afresh each frame, so at a middling watch value the watched mask comes and goes from
  // frame to frame.
  npc.watched = NpcChance(NpcLevelOf(npc).watch) ? targets : 0;
}

bool Enterable(int x, int y, int side) {
  const BtlDirStep& s = kBtlDirSteps[side];
  return !NpcBlocked(FieldMapGetAttr(unsigned(x + s.col), unsigned(y + s.row)), side);
}

// Walks from (x, y) in d to the first cell with an opening to either side, within four cells.
bool Corridor(int x, int y, int d, std::uint8_t& outX, std::uint8_t& outY) {
  const BtlDirStep& s = kBtlDirSteps[d];
  x += s.col;
  y += s.row;
  for (int i = 0; i < kCorridorReach; ++i) {
    // The two sides are the directions at right angles to d: for d = 0 they are 3 and 1. The
    // outputs are written only when an opening is found.
    if (Enterable(x, y, (d + 3) % 4) || Enterable(x, y, (d + 1) % 4)) {
      outX = std::uint8_t(x);
      outY = std::uint8_t(y);
      return true;
    }
    if (!Enterable(x, y, d)) return false;
    x += s.col;
    y += s.row;
  }
  return false;
}

// Where a human player is expected to arrive: the way out of a dead end or a corridor, else the
// cell ahead of the direction held.
void Predict(BtlNpc& npc, const SprObj* chara) {
  npc.predictX = npc.predictY = kNpcNoCell;
  if (BtlPsGetState(npc.slot) != kPsInPlay) return;
  const int x = chara->x >> kCellShift, y = chara->y >> kCellShift;
  npc.cellX = std::uint8_t(x);
  npc.cellY = std::uint8_t(y);
  const int walls = NpcWalls(x, y), shape = NpcShape(walls);
  // Shape 4 settles for the first way out. Shape 3 keeps a cell only when a single direction leads
  // to an opening; with two the guess is dropped and the held direction decides below. With none,
  // no cell is predicted.
  if (shape == 4 || shape == 3) {
    int found = 0;
    std::uint8_t px = kNpcNoCell, py = kNpcNoCell;
    for (int d = 0; d < 4 && found < 2; ++d)
      if (!(walls & (1 << d)) && Corridor(x, y, d, px, py)) {
        if (++found == 1) npc.predictX = px, npc.predictY = py;
        if (shape == 4) return;
      }
    if (found < 2) return;
    npc.predictX = npc.predictY = kNpcNoCell;
  }
  const int move = SprObjGetMoveDir(chara);
  // A negative move direction would index before the start of kBtlDirSteps, so it has to be tested
  // along with the pad's four direction bits.
  if ((BtlPsGetPad(npc.slot) & 0xf) && move >= 0) {
    npc.predictX = std::uint8_t(x + kBtlDirSteps[move].col);
    npc.predictY = std::uint8_t(y + kBtlDirSteps[move].row);
  }
}

// The frame's look at the own cell; false on the border ring (where only character 28 acts).
bool Upkeep(BtlNpc& npc, const SprObj* chara) {
  // Bit 2 is rebuilt each frame: set while at least one ally is in state kPsAllyDown, clear
  // otherwise.
  npc.flags &= ~4u;
  for (int j = 0; j < kVersusSlots; ++j)
    if ((npc.allies & (1u << j)) && BtlPsGetState(j) == kPsAllyDown) npc.flags |= 4u;
  const int x = chara->x >> kCellShift, y = chara->y >> kCellShift;
  npc.cellX = std::uint8_t(x);
  npc.cellY = std::uint8_t(y);
  npc.cellAttr = FieldMapGetAttr(unsigned(x), unsigned(y));
  npc.disease = std::uint8_t(BtlPsGetDisease(npc.slot));
  const bool inside = x > 0 && y > 0 && x < BtlGetMapWidth() - 1 && y < BtlGetMapHeight() - 1;
  // The timers run before the border and busy tests, so they go on counting on the ring and while
  // the character is busy. Each stops at zero.
  if (npc.reaction) --npc.reaction;
  if (npc.stepWait) --npc.stepWait;
  if (npc.modeTimer > 0) --npc.modeTimer;
  if (npc.actTimer > 0) --npc.actTimer;
  // An enemy holds its buttons until its own steps or the character control let go (character
  // 19 holds cross from its shot to its stop). The others release cross at once: no status bit
  // holds it in this battle.
  if (!NpcEnemyBuilt(chara)) npc.padButtons &= std::uint16_t(~kPadCross);
  return inside || chara->type == kCharaEdgeWalker;
}

void StartThinking(BtlNpc& npc) {
  npc.state = kNpcScan;
  npc.moveRetry = 0;
  npc.stepCount = 0;
  npc.stepIndex = 0;
}

void Wait(BtlNpc& npc, const SprObj* chara) {
  // Only the slot whose turn it is may start a new plan, which spreads the planning over the
  // frames. The first turn after a reset by BtlNpcInit is spent on clearing firstThink.
  if (npc.slot != gBlock->thinker) return;
  if (npc.firstThink) {
    npc.firstThink = 0;
    return;
  }
  // Only the story and challenge enemies have behaviour modes; whatever mode they are in, their
  // turn looks again.
  if (NpcEnemyBuilt(chara)) NpcEnemyModeChoice(npc, false);
  // These two are cleared on this path alone; DriveSlot's busy path calls StartThinking without
  // touching them.
  npc.stepLimit = 0;
  npc.queuesRun = 0;
  StartThinking(npc);
  if (NpcShape(NpcWalls(chara->x >> kCellShift, chara->y >> kCellShift)) == 3) npc.predictX = npc.predictY = kNpcNoCell;
}

// A story enemy whose behaviours are not built stands where its plan would be chosen.
void EnemyOrStand(BtlNpc& npc, void (*step)(BtlNpc&)) {
  // Aborting clears the direction and goes back to waiting, so an unknown enemy scans again on its
  // next turn. Its held buttons are left alone.
  if (NpcEnemyKnown(npc.chara->type)) return step(npc);
  NpcAbort(npc);
}

// Runs one state a call and stores the next, so a scan and the plan made from it fall in different
// frames.
void Think(BtlNpc& npc, const SprObj* chara) {
  switch (npc.state) {
    case kNpcWait: return Wait(npc, chara);
    case kNpcScan:
      // Action 9 skips planning and goes straight to running a queued step, with a check on that
      // same action attached to the plan.
      if (chara->action == 9) {
        npc.planKind = kNpcPlanMash;
        npc.planCheck = NpcCond(kNpcCondAction, 9);
        npc.mashHold = 0;
        NpcAppend(npc, 10, 0, 0);
        npc.state = kNpcRun;
        return;
      }
      npc.scanDir = std::uint8_t(RandRange(0, 3));
      npc.scanRadius = NpcLevelOf(npc).scanRadius;
      NpcRingScan(npc);
      npc.state = kNpcPlan;
      return;
    case kNpcPlan: return NpcIsStoryEnemy(chara) ? EnemyOrStand(npc, NpcEnemyPlan) : NpcGeneralPlan(npc);
    case kNpcGoal: return NpcIsStoryEnemy(chara) ? EnemyOrStand(npc, NpcEnemyRoute) : NpcGoalChoice(npc);
    case kNpcRun: return NpcExecute(npc);
    default: return;
  }
}

void DriveSlot(BtlNpc& npc) {
  SprObj* chara = BtlPsGetObj(npc.slot);
  // Refreshed each frame, null included, because NpcNotifyAct tests this pointer before it reads
  // the character's kind.
  npc.chara = chara;
  if (!chara) return;
  // Slots of a kind other than 2 are not driven; they only get a predicted cell.
  if (BtlSetupGetKind(npc.slot) != 2) return Predict(npc, chara);
  ChooseTarget(npc);
  ViewOpponents(npc);
  // Revenants have a brain of their own and leave before Upkeep, so the timers counted there stand
  // still for them.
  if (chara->kind >= kSprKindRevenantFirst && chara->kind <= kSprKindRevenantLast) return NpcRevenant(npc);
  if (chara->kind >= kSprKindBomb) return;
  if (!Upkeep(npc, chara)) return;
  if (chara->action == kActBusy) {
    // A busy character still uses its turn to leave the wait state, so its scan can run in the
    // first frame after the busy action ends.
    if (npc.state == kNpcWait && npc.slot == gBlock->thinker) StartThinking(npc);
    return;
  }
  Think(npc, chara);
}

void CreateForBattle() {
  BtlNpcCreate();
  // The delay must follow the creation, which zeroes the records. With draws of 0..59 it comes to
  // 90..149 frames.
  for (int slot = 0; slot < kNpcSlots; ++slot)
    if (BtlSetupGetKind(slot) == 2) BtlNpcSetLevel(slot, kStartDelayBase + int(vlibRand(kStartDelayRand)));
}

void DeleteAfterBattle() { BtlNpcDelete(); }

}  // namespace

const NpcLevel& NpcLevelOf(const BtlNpc& npc) { return kLevels[npc.level & 3]; }

// Passes in value out of 256 cases: with draws of 0..255 the right side is 1..256, so 0 fails each
// time, 256 passes each time and 230 passes about nine times in ten.
bool NpcChance(int value) { return value >= int(vlibRand(256)) + 1; }

// Drops the plan and the direction but keeps the buttons, and reloads the reaction delay from the
// level. NpcReset releases the buttons as well.
void NpcAbort(BtlNpc& npc) {
  npc.padDir = 0;
  npc.reaction = NpcLevelOf(npc).reaction;
  npc.state = kNpcWait;
}

void NpcReset(BtlNpc& npc) {
  NpcAbort(npc);
  npc.padButtons = 0;
}

BtlNpcBlock* BtlNpcGetBlock() { return gBlock; }

// Gives null for a slot out of range or while no block exists; the callers here rely on that
// instead of checking the slot themselves.
BtlNpc* BtlNpcGet(int slot) { return gBlock && slot >= 0 && slot < kNpcSlots ? &gBlock->npc[slot] : nullptr; }

// Replaces a block that is still there. Returns 0 even when the allocation fails; gBlock is then
// null and the drive and the notifications do nothing.
int BtlNpcCreate() {
  if (gBlock) BtlNpcDelete();
  gBlock = static_cast<BtlNpcBlock*>(vlibAlloc(sizeof(BtlNpcBlock)));
  if (!gBlock) return 0;
  std::memset(gBlock, 0, sizeof(BtlNpcBlock));
  for (int slot = 0; slot < kNpcSlots; ++slot) BtlNpcInit(slot);
  return 0;
}

int BtlNpcDelete() {
  if (gBlock) vlibFree(gBlock);
  gBlock = nullptr;
  return 0;
}

int BtlNpcInit(int slot) {
  BtlNpc* npc = BtlNpcGet(slot);
  if (!npc) return 0;
  std::memset(npc, 0, sizeof(BtlNpc));
  npc->slot = std::uint16_t(slot);
  // The order matters: the preferences read the enemy mask, and the target is picked from the
  // preferences.
  SetMasks(*npc, slot);
  ChoosePreferences(*npc);
  ChooseTarget(*npc);
  npc->rvTarget = -1;
  npc->level = std::uint8_t(BtlSetupGetNpcLevel(slot) & 3);
  npc->firstThink = 1;
  npc->predictX = npc->predictY = kNpcNoCell;
  return 0;
}

// Sets the mode timer, in frames; the record's level is not touched.
void BtlNpcSetLevel(int slot, int frames) {
  if (BtlNpc* npc = BtlNpcGet(slot)) npc->modeTimer = frames;
}

std::uint16_t NpcGetPad(int slot) {
  BtlNpc* npc = BtlNpcGet(slot);
  SprObj* chara = npc ? BtlCharaFind(slot) : nullptr;
  if (!chara) return 0;
  npc->chara = chara;
  if (BtlPsGetDisease(slot) == 7 && npc->reaction == 0) {
    const std::uint16_t d = npc->padDir;
    // Turns each direction into its opposite, bits 1 and 4 and bits 2 and 8 changing places, and
    // keeps the higher bits: 0x21 becomes 0x24.
    npc->padDir = std::uint16_t((d & ~0xfu) | (d & 1) << 2 | (d & 4) >> 2 | (d & 2) << 2 | (d & 8) >> 2);
  }
  const std::uint16_t word = npc->padDir | npc->padButtons;
  if (slot == gBlock->thinker) {
    NpcChance(NpcLevelOf(*npc).layerFlag);  // drawn as ever; the layer's flag is read by nobody
    FieldMapSelectLayer(slot, chara->x >> kCellShift, chara->y >> kCellShift);
  }
  return word;
}

void BtlNpcCtrlDrive() {
  if (!gBlock) return;
  for (BtlNpc& npc : gBlock->npc) DriveSlot(npc);
  const int wrap = Versus() ? kNetThinkers : kNpcSlots;
  // The turn passes on after the loop, so all slots see the same thinker within one drive.
  if (++gBlock->thinker >= wrap) gBlock->thinker = 0;
}

void NpcNotifyAct(int slot, int act) {
  BtlNpc* npc = BtlNpcGet(slot);
  if (!npc || !npc->chara || act < 0 || act > kActionLast) return;
  const int kind = npc->chara->kind;
  if ((kind >= 17 && kind <= 21) || (kind >= 27 && kind <= 30)) return;
  switch (act) {
    case 0: case 6: case 9: return NpcReset(*npc);
    case 5: case 21:
      NpcReset(*npc);
      // The earlier mode is saved only on entering mode 10. A second such act would otherwise
      // overwrite prevMode with 10 and lose it.
      if (npc->mode != 10) {
        npc->prevMode = npc->mode;
        npc->mode = 10;
      }
      return;
    // Only the buttons are let go here; the direction and the running plan go on. The next group
    // clears the direction too, but still leaves the plan's state.
    case 7: case 13: case 22: npc->padButtons = 0; return;
    case 16: case 18: case 19: case 20: npc->padDir = npc->padButtons = 0; return;
    default: return;
  }
}

// Any item or skull taken resets the plan, whatever the kind (no level value is reloaded).
void NpcSetParam(int slot, int) {
  if (BtlNpc* npc = BtlNpcGet(slot)) NpcReset(*npc);
}

void NpcNotifyPb(int x, int y) {
  if (!gBlock) return;
  for (int slot = 0; slot < kVersusSlots; ++slot) {
    BtlNpc& npc = gBlock->npc[slot];
    // Each slot draws for itself, and one that fails keeps the cell it noticed before.
    if (NpcChance(kLevels[npc.level & 3].pbNotice)) {
      npc.pbX = std::uint8_t(x);
      npc.pbY = std::uint8_t(y);
    }
  }
}

void BtlNpcInstall() {
  // Static, so the pointer handed over stays valid after this function returns. In the lambda the
  // delay comes second because BtlNpcInit zeroes the timer.
  static const BtlNpcHooks hooks{NpcGetPad, NpcSetParam, NpcNotifyPb, [](int slot, int startDelay) {
                                   BtlNpcInit(slot);
                                   BtlNpcSetLevel(slot, startDelay);
                                 }};
  BtlNpcSetHooks(&hooks);
  BtlNpcSetActHook(NpcNotifyAct);
  // Read, changed and written back, so the loop hooks set elsewhere survive; the stage steps below
  // are handled the same way.
  BtlLoopHooks loop = BtlGetLoopHooks();
  loop.npcDrive = BtlNpcCtrlDrive;
  loop.entryProc = BtlEntryProc;
  BtlSetLoopHooks(&loop);
  BtlStageSteps steps = BtlStageGetSteps();
  steps.npcCreate = CreateForBattle;
  steps.npcDelete = DeleteAfterBattle;
  BtlStageSetSteps(&steps);
}
