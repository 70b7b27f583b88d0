// Battle pad words: remapping, gathering per slot and the diseases that bend them.
#include "games/krakel/battle/btl_pad.h"

#include <cstdlib>

#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

// Turns pad input into battle words and answers what lies at a point of the field. BtlGatherPads
// stores one word per slot from the local pad, the network records or the computer player's hook.
// BtlPadFilter then reads the stored word, bends it for the slot's disease and hands it to the
// object as its command, and BtlPadCountHolds updates the hold counts once the action has used
// them. The hit test is separate: BtlHitTest judges the cell, and SprObjHitTest adjusts that
// answer for the character.
vnetMemberRecord BtlNetPads[kBtlNetPlayers] = {};

namespace {

struct PadBit {
  std::uint32_t platform;
  std::uint16_t battle;
};

constexpr PadBit kRemap[] = {
    {0x40, BPAD_DOWN},      {0x80, BPAD_LEFT},     {0x10, BPAD_UP},         {0x20, BPAD_RIGHT},
    {0x2000, BPAD_A},       {0x4000, BPAD_B},      {0x100, BPAD_L},         {0x200, BPAD_R},
    {0x8, BPAD_START},      {0x1, BPAD_SELECT},    {0x1000, BPAD_TRIANGLE}, {0x8000, BPAD_SQUARE},
    {0x400, BPAD_X1},       {0x800, BPAD_X2},
};

constexpr int kSlotHuman = 1;
constexpr int kSlotComputer = 2;
constexpr int kDiseaseCannotStop = 6;
constexpr int kDiseaseReversed = 7;

std::uint16_t Reverse(std::uint16_t word) {
  std::uint16_t out = word & ~BPAD_DIRS;
  // Each test reads the incoming word, not the one being built, so a swapped bit isn't swapped
  // back. Down with left (0x3) becomes up with right (0xC).
  if (word & BPAD_DOWN) out |= BPAD_UP;
  if (word & BPAD_UP) out |= BPAD_DOWN;
  if (word & BPAD_LEFT) out |= BPAD_RIGHT;
  if (word & BPAD_RIGHT) out |= BPAD_LEFT;
  return out;
}

// A character with this disease runs on in the last chosen direction until its walk stops.
std::uint16_t CannotStop(std::uint16_t word, SprObj* obj) {
  if (obj->latchDir == 0) obj->latchDir = word & BPAD_DIRS;
  const int latch = obj->latchDir;
  // These are the four diagonals, narrowed to the direction being walked: latch 3 (down and left)
  // with walk direction 1 becomes 1 << 1 = 2, left. A negative walk direction clears the latch, so
  // this frame keeps the word's own directions and the next call latches afresh.
  if (latch == 3 || latch == 6 || latch == 9 || latch == 12) {
    const int walking = SprObjGetMoveDir(obj);
    obj->latchDir = walking >= 0 ? static_cast<std::uint8_t>(1u << walking) : 0;
  }
  if (obj->latchDir) word = static_cast<std::uint16_t>((word & ~BPAD_DIRS) | obj->latchDir);
  return word;
}

// Hit test answers.
constexpr int kHitFree = 0;
constexpr int kHitWall = 1;
constexpr int kHitBomb = 3;
constexpr int kHitSoft = 5;
constexpr int kHitLedge = -1;
constexpr std::uint32_t kHitBlocks = CELL_HARD | CELL_PBLOCK | CELL_NOWALK;
constexpr int kBombNear = 4095;  // a bomb farther from the point than this is leaving its cell

// The cell of a coordinate on a wrapping axis of `cells` cells; the coordinate follows the wrap.
int WrapAxis(std::int32_t& point, int cells) {
  // The overshoot must stay under one cell, because a negative point always answers the last cell
  // and one past the end always cell 0. On 15 cells, -1 becomes 15 * kCellUnits - 1 in cell 14.
  if (point < 0) {
    point += cells * kCellUnits;
    return cells - 1;
  }
  const int cell = point >> kCellShift;
  if (cell < cells) return cell;
  point -= cells * kCellUnits;
  return 0;
}

}  // namespace

std::uint16_t BtlPadRemap(std::uint32_t platform) {
  std::uint16_t word = 0;
  for (const PadBit& bit : kRemap) {
    if (platform & bit.platform) word |= bit.battle;
  }
  return word;
}

std::uint16_t BtlPadRead(int slot) {
  if (BtlSetupGetMode() == kBtlModeVersus) {
    return slot >= 0 && slot < kBtlNetPlayers ? BtlPadRemap(BtlNetPads[slot].held) : 0;
  }
  vlibPadPublished pad{};
  return vlibPadRead(&pad) ? BtlPadRemap(pad.held) : 0;
}

std::uint16_t BtlPadGetLocal() {
  vlibPadPublished pad{};
  if (!vlibPadRead(&pad)) return 0;
  return BtlPadRemap(pad.pressed) & ~(BPAD_TRIANGLE | BPAD_SQUARE | BPAD_X1 | BPAD_X2);
}

void BtlGatherPads(int lastNetSlot) {
  const int last = BtlSetupGetMode() == kBtlModeVersus ? lastNetSlot : kPsSlots - 1;
  // In versus, slots above lastNetSlot aren't written and keep their earlier word.
  for (int slot = 0; slot <= last && slot < kPsSlots; ++slot) {
    const int kind = BtlSetupGetKind(slot);
    const std::uint32_t word = kind == kSlotHuman ? BtlPadRead(slot) : kind == kSlotComputer ? BtlNpcGetPad(slot) : 0;
    BtlPsSetPad(slot, &word);
  }
}

std::uint16_t BtlPadFilter(int slot, SprObj* obj) {
  auto word = static_cast<std::uint16_t>(BtlPsGetPad(slot));
  const int disease = BtlPsGetDisease(slot);
  // A slot has one disease value, so at most one of the two bends applies. The stored slot word
  // stays as gathered.
  if (disease == kDiseaseReversed) word = Reverse(word);
  if (disease == kDiseaseCannotStop && obj) word = CannotStop(word, obj);
  SprObjSetCommand(obj, word);  // a word holding BPAD_X1 stays
  return word;
}

void BtlPadCountHolds(int slot, std::uint16_t word) {
  if (word & BPAD_A) BtlPsCountHoldA(slot); else BtlPsClearHoldA(slot);
  if (word & BPAD_B) BtlPsCountHoldB(slot); else BtlPsClearHoldB(slot);
  if (word & BPAD_L) BtlPsCountHoldL(slot); else BtlPsClearHoldL(slot);
}

bool BtlPadRepeats(std::uint16_t word, std::uint16_t button, int hold) {
  // The count is still 0 when the first held frame acts, because BtlPadCountHolds runs afterwards.
  // Counting before the action would lose that first response.
  return (word & button) && (hold == 0 || hold >= kBtlRepeatFrom);
}

int BtlHitTest(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) {
  std::int32_t px = x + dx, py = y + dy;
  const int col = WrapAxis(px, BtlGetMapWidth());
  const int row = WrapAxis(py, BtlGetMapHeight());
  const std::uint32_t attr = FieldMapGetAttr(col, row);
  if (attr & kHitBlocks) return kHitWall;
  if (attr & CELL_SOFT) return kHitSoft;
  if (attr & CELL_WALL) {
    // The starting cell is looked up without wrapping, so (x, y) itself must lie inside the field.
    const bool raised = FieldMapGetAttr(x >> kCellShift, y >> kCellShift) & CELL_RAISED;
    return raised ? kHitLedge : kHitWall;
  }
  if (attr & CELL_BOMB) {
    const SprObj* bomb = BtlBombGetAt(col, row);
    // Both distances use the wrapped point, so a bomb across the field's edge is still found. At
    // 4096 units on either axis the cell already counts as free.
    if (bomb && std::abs(bomb->x - px) <= kBombNear && std::abs(bomb->y - py) <= kBombNear) return kHitBomb;
  }
  return kHitFree;
}

int SprObjHitTest(const SprObj* obj, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) {
  const int hit = BtlHitTest(x, y, dx, dy);
  const int chara = obj ? obj->type : -1;
  if (hit == kHitSoft) {
    // Characters 14, 15 and 17 pass soft blocks, 27 burns them, everyone else meets a wall.
    if (chara == 14 || chara == 15 || chara == 17) return kHitFree;
    return chara == 27 ? kHitSoft : kHitWall;
  }
  if (hit == kHitBomb) {
    // A null object has chara -1, so the comparison on the left fails before obj is read.
    const bool dashing = chara == 21 && obj->action >= 44 && obj->action <= 46;
    const bool phasing = chara == 31 && obj->mode == 3;
    if (chara == 22 || chara == 29 || dashing || phasing) return kHitFree;
  }
  return hit;
}
