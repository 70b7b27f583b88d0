// The pressure-block drive. Every console of a network battle runs it on the same frames with the
// same random numbers, so it draws only the corner and pattern 3's start cell, in that order.
#include "games/krakel/battle/btl_pb.h"

#include <memory>
#include <string>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_pb_look.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kCrushedSlots = 5;  // player slots 0..4; computer enemies above are not crushed
constexpr std::uint16_t kUnpacedInterval = 20;  // timer units: a block every 10 frames
constexpr std::uint32_t kNoBlock = CELL_HARD | CELL_WALL;

std::unique_ptr<BtlPbCtrl> gPb;
int gRingModels = 0;  // ring models shown: 0, the first ring merged 1, the second 2

using vlib::graphics::v3dModel;
constexpr char kSourceDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/";
constexpr int kBlockPriority = 4;
constexpr float kCellWorld = 200.0f;  // world units a cell

// The block template and the field's two ring models; each block model slot's copy in the world.
// All stay null in a battle without a world.
v3dModel* gTemplate = nullptr;
v3dModel* gRings[2] = {};
v3dModel* gBlocks[kPbModels] = {};

void LoadModels() {
  if (!BtlStageGetWorld()) return;
  vlibSetDataDir((std::string(kSourceDir) + kPbModelDir).c_str());
  if (!gTemplate) gTemplate = BtlLoadModel(kPbBlockModel, {kPbBlockMotion});
  for (int r = 0; r < 2; ++r)
    if (!gRings[r]) gRings[r] = BtlLoadModel(BtlPbRingModel(BtlGetMapWidth(), BtlGetMapHeight(), r + 1).c_str());
}

void ReleaseModels() {
  for (v3dModel*& block : gBlocks) BtlDropModel(block);
  for (v3dModel*& ring : gRings) BtlDropModel(ring);
  if (gTemplate) vlibObjectRelease(gTemplate);
  gTemplate = nullptr;
}

// A copy of the template in model slot `slot`, falling onto the cell.
void ShowBlock(int slot, int col, int row) {
  BtlDropModel(gBlocks[slot]);
  if (!gTemplate || !BtlStageGetWorld()) return;
  gBlocks[slot] = new v3dModel(*gTemplate);
  gBlocks[slot]->SetPriority(kBlockPriority);
  BtlStageGetWorld()->AddFrame(gBlocks[slot]);
  const float at[3] = {float(col - BtlGetMapWidth() / 2) * kCellWorld, 0.0f,
                       float(BtlGetMapHeight() / 2 - row) * kCellWorld};
  BtlPlaceFrame(gBlocks[slot], at);
  if (auto* control = gBlocks[slot]->Control()) control->PlaySection(0, 0, 0.0f, kPbFallFrames, 1.0f);
}

// The ring model stands for the released blocks of its ring.
void ShowRing(int ring) {
  if (gRings[ring - 1] && BtlStageGetWorld()) BtlStageGetWorld()->AddFrame(gRings[ring - 1]);
}

int W() { return BtlGetMapWidth(); }
int H() { return BtlGetMapHeight(); }

void Finish(const char* why) {
  gPb->finished = true;
  platform::logf("%s", why);
}

// The first leg's direction from the corner: right-bottom 2, left-bottom 3, left-top 0,
// right-top 1.
int FirstLeg(int cornerCol, int cornerRow) {
  if (cornerRow == 1) return cornerCol == 0 ? 2 : 3;
  return cornerCol == 1 ? 0 : 1;
}

// Pattern 3 starts on an inner cell one can walk on, each with the same chance.
void DrawRandomStart(BtlPbCtrl& pb) {
  int count = 0;
  for (int row = 1; row <= H() - 2; ++row)
    for (int col = 1; col <= W() - 2; ++col) count += !(FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_NOWALK);
  if (count == 0) return;
  int pick = RandRange(0, count - 1);
  for (int row = 1; row <= H() - 2; ++row)
    for (int col = 1; col <= W() - 2; ++col) {
      if (FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_NOWALK) continue;
      if (pick-- == 0) {
        pb.startCol = std::uint8_t(col);
        pb.startRow = std::uint8_t(row);
        return;
      }
    }
}

void Step(BtlPbCtrl& pb) {
  static const int kDc[4] = {1, 0, -1, 0}, kDr[4] = {0, 1, 0, -1};
  pb.col = std::uint8_t(pb.col + kDc[pb.dir]);
  pb.row = std::uint8_t(pb.row + kDr[pb.dir]);
}

// Whether the cursor stands on the current ring's corner that ends a leg of direction `dir`.
bool AtLegEnd(const BtlPbCtrl& pb, int dir) {
  switch (dir) {
    case 0: return pb.col == W() - pb.ring - 1;
    case 1: return pb.row == H() - pb.ring - 1;
    case 2: return pb.col == pb.ring;
    default: return pb.row == pb.ring;
  }
}

// The log line of the spiral's end on its middle line, or null while it goes on.
const char* SpiralOver(const BtlPbCtrl& pb) {
  const int cw = (W() - 2) / 2 + W() % 2, ch = (H() - 2) / 2 + H() % 2, cr = (H() - 1) / 2 + (H() % 2 == 0);
  if (ch < cw)
    return pb.row == cr && pb.ring == ch && ((pb.cornerCol == 0 && pb.dir == 3) || (pb.cornerCol == 1 && pb.dir == 1))
               ? "PBEND2\n"
               : nullptr;
  return pb.col == cw && pb.ring == cw && ((pb.cornerRow == 1 && pb.dir == 2) || (pb.cornerRow == 2 && pb.dir == 0))
             ? "PBEND1\n"
             : nullptr;
}

void MoveSpiral(BtlPbCtrl& pb) {
  if (const char* end = SpiralOver(pb)) return Finish(end);
  for (int d = 0; d < 4; ++d)
    if (pb.dir == d && AtLegEnd(pb, d)) pb.dir = std::uint8_t((d + 1) % 4);
  Step(pb);
  if (AtLegEnd(pb, pb.dir)) {
    static const int kCol[4] = {1, 0, 1, 0}, kRow[4] = {0, 1, 0, 1};
    const int along[4] = {pb.col - pb.ring + 1, pb.row - pb.ring + 1, pb.col + pb.ring - 1, pb.row + pb.ring - 1};
    BtlNpcNotifyPb(kCol[pb.dir] * along[pb.dir], kRow[pb.dir] * along[pb.dir]);
    pb.dir = std::uint8_t((pb.dir + 1) % 4);
  }
  if (pb.col != pb.startCol || pb.row != pb.startRow) return;
  // Ring closed: the next ring starts one cell inwards.
  auto inwards = [&](std::uint8_t& v, int size) {
    if (v == pb.ring) ++v;
    else if (v == size - pb.ring - 1) --v;
  };
  inwards(pb.col, W());
  inwards(pb.row, H());
  pb.startCol = pb.col;
  pb.startRow = pb.row;
  ++pb.ring;
  if (pb.dir % 2 == 0) BtlNpcNotifyPb(0, pb.row);
  else BtlNpcNotifyPb(pb.col, 0);
}

// The sweeps: lines 1, size - 2, 2, size - 3, ... swept in a snake towards the middle one.
// `along` runs within the line, `across` picks the line; `forward` is the sweep direction.
void MoveSweep(BtlPbCtrl& pb, bool rows) {
  std::uint8_t& along = rows ? pb.col : pb.row;
  std::uint8_t& across = rows ? pb.row : pb.col;
  const int alongSize = rows ? W() : H(), acrossSize = rows ? H() : W();
  const bool fromLow = rows ? pb.cornerCol == 1 : pb.cornerRow == 2;
  const int middle = (acrossSize - 2) / 2 + (rows ? 1 : acrossSize % 2);
  if (across == middle && along == (fromLow ? alongSize - 2 : 1))
    return Finish(rows ? "PBEND3\n" : "PBEND4\n");
  const bool forward = pb.dir == (rows ? 0 : 1);
  if (along != (forward ? alongSize - 2 : 1)) {
    along = std::uint8_t(along + (forward ? 1 : -1));
    return;
  }
  const int k = pb.ring++, q = k / 2, s = k % 2 ? q : q - 1;
  if (across == s + 1) across = std::uint8_t(acrossSize - q - 2);
  else if (across == acrossSize - s - 2) across = std::uint8_t(q + 1);
  pb.dir = std::uint8_t((pb.dir + 2) % 4);
  if (rows) BtlNpcNotifyPb(0, across);
  else BtlNpcNotifyPb(across, 0);
}

void MoveCursor(BtlPbCtrl& pb) {
  switch (pb.pattern) {
    case kPbSpiral: case kPbRandomSpiral: return MoveSpiral(pb);
    case kPbRows: return MoveSweep(pb, true);
    case kPbColumns: return MoveSweep(pb, false);
    default: return;
  }
}

int FreeModel(const BtlPbCtrl& pb) {
  for (int i = 0; i < kPbModels; ++i)
    if (pb.placedCol[i] < 0) return i;
  return -1;
}

void NewBlock(BtlPbCtrl& pb) {
  int slot = kPbFalls - 1;
  while (slot >= 0 && pb.falls[slot].active != -1) --slot;
  if (slot < 0) return;
  if (!pb.paced && pb.ring >= 3) {
    pb.finished = true;  // the unpaced drop fills the two outer rings only
    return;
  }
  if (!(FieldMapGetAttr(pb.col, pb.row) & kNoBlock)) {
    BtlPbFall& f = pb.falls[slot];
    f = {pb.col, pb.row, 0, std::uint8_t(pb.pattern == kPbRandomSpiral), -1, -1};
    // With every model slot taken the block is skipped and its cell stays open.
    f.modelSlot = FreeModel(pb);
    if (f.modelSlot >= 0) {
      ShowBlock(f.modelSlot, pb.col, pb.row);
      pb.placedCol[f.modelSlot] = pb.col;
      pb.placedRow[f.modelSlot] = pb.row;
      f.active = 0;
    }
  }
  MoveCursor(pb);
}

// Under disease rule 0 a skull is knocked away from the landing block, towards the field's middle.
int SkullAway(int col, int row) {
  const int w = W(), h = H(), fromRight = w - 1 - col, fromBottom = h - 1 - row;
  const bool top = row <= h / 2, left = col <= w / 2;
  if (top) return left ? (col >= row ? 0 : 3) : (fromRight >= row ? 0 : 1);
  return left ? (col >= fromBottom ? 3 : 2) : (fromRight >= fromBottom ? 2 : 1);
}

bool OnRing(int col, int row, int ring) {
  return col == ring || col == W() - 1 - ring || row == ring || row == H() - 1 - ring;
}

// After the outer rings are filled their blocks are drawn as one ring model each, so that the
// 80 block models last for the inner rings.
void MergeRings(BtlPbCtrl& pb, int col, int row) {
  const int w = W(), h = H();
  int merge = 0;
  if (pb.ring == 2 && gRingModels == 0) {
    const bool lastOfFirst = (col == 1 && row == 2) || (col == 2 && row == h - 2) || (col == w - 3 && row == 1) ||
                             (col == w - 2 && row == h - 3);
    if (lastOfFirst) merge = 1;
  } else if (pb.ring == 3 && gRingModels == 1) {
    merge = 2;
  }
  if (!merge) return;
  for (int i = 0; i < kPbModels; ++i)
    if (pb.placedCol[i] >= 0 && OnRing(pb.placedCol[i], pb.placedRow[i], merge)) {
      pb.placedCol[i] = pb.placedRow[i] = -1;
      BtlDropModel(gBlocks[i]);
    }
  ShowRing(merge);
  gRingModels = merge;
}

void MarkBorder(int col, int row) {
  if (col == 1) BtlPbMarkCell(0, unsigned(row));
  else if (col == W() - 2) BtlPbMarkCell(unsigned(W() - 1), unsigned(row));
  else if (row == 1) BtlPbMarkCell(unsigned(col), 0);
  else if (row == H() - 2) BtlPbMarkCell(unsigned(col), unsigned(H() - 1));
}

void Land(BtlPbCtrl& pb, BtlPbFall& f) {
  const int col = f.col, row = f.row;
  if (BtlSetupGetDiseaseRule() == 0 && BtlItemGetKind(col, row) == kItemSkull) BtlItemJump(col, row, SkullAway(col, row));
  platform::logf("krakel: pressure block lands %d %d", col, row);
  for (int slot = 0; slot < kCrushedSlots; ++slot)
    if (FieldMapGetAttr(unsigned(col), unsigned(row)) & (1u << slot)) {
      platform::logf("krakel: pressure block crushes slot %d", slot);
      BtlCharaCrush(slot);
    }
  if (SprObj* bomb = BtlBombGetAt(col, row)) {
    // A crushed bomb would explode on its next update, after its blast was removed here and
    // through the block that now fills the cell: under the block it goes without a blast.
    BtlBombCrush(bomb);
    bomb->command = std::uint16_t(bomb->command | kBombCmdRemove);
  }
  BtlFireRemoveAt(col, row);
  BtlSoftBlockCrush(col, row);
  BtlItemRemoveAt(col, row);
  MarkBorder(col, row);
  platform::logf("pbcheckNUm = %d\n", pb.ring);
  if (pb.ring == 2 || pb.ring == 3) MergeRings(pb, col, row);
  FieldMapClearAttr(unsigned(col), unsigned(row), CELL_PBWARN);
  f.active = -1;
  if (!f.noFill) BtlPbMarkCell(unsigned(col), unsigned(row));
}

// Returns whether the slot was falling at the start of the frame.
bool Fall(BtlPbCtrl& pb, BtlPbFall& f) {
  if (f.active != 0) return false;
  f.fallTimer = std::uint8_t(f.fallTimer + 2);
  if (f.fallTimer < kPbLandTimer) FieldMapSetAttr(f.col, f.row, CELL_PBWARN);
  else Land(pb, f);
  FieldMapSetCurLayer(f.col, f.row, kPbLandTimer - f.fallTimer);
  return true;
}

}  // namespace

void BtlPbCreate() {
  if (!gPb) {
    gPb = std::make_unique<BtlPbCtrl>();
    *gPb = BtlPbCtrl{};
    for (BtlPbFall& f : gPb->falls) f.active = -1;
    for (int i = 0; i < kPbModels; ++i) gPb->placedCol[i] = gPb->placedRow[i] = -1;
  }
  gRingModels = 0;
  LoadModels();
}

void BtlPbDelete() {
  ReleaseModels();
  gPb.reset();
}

void BtlPbStart(int pattern, int paced, int timeLeft) {
  if (!gPb) return;
  BtlPbCtrl& pb = *gPb;
  pb.state = 1;
  pb.tick = 0;
  pb.paced = paced != 0;
  pb.pattern = std::uint8_t(pattern & 7);
  pb.cornerCol = std::uint8_t(RandRange(0, 1));
  pb.cornerRow = std::uint8_t(RandRange(1, 2));
  pb.dir = std::uint8_t(FirstLeg(pb.cornerCol, pb.cornerRow));
  pb.startCol = std::uint8_t(pb.cornerCol == 0 ? W() - 2 : 1);
  pb.startRow = std::uint8_t(pb.cornerRow == 1 ? H() - 2 : 1);
  if (pb.pattern == kPbRandomSpiral) DrawRandomStart(pb);
  pb.col = pb.startCol;
  pb.row = pb.startRow;
  pb.ring = 1;
  pb.finished = false;
  const int inner = (W() - 2) * (H() - 2);
  if (pb.paced && inner > 0) {
    pb.interval = std::uint16_t(timeLeft / inner);
  } else {
    pb.interval = kUnpacedInterval;
    platform::logf("SPEED SET\n");
  }
  for (BtlPbFall& f : pb.falls) f = {0, 0, 0, 0, -1, 0};
  platform::logf("krakel: pressure start pattern %d interval %d elapsed %u", pb.pattern, pb.interval,
                 unsigned(BtlGetElapsed()));
  if (pb.pattern != kPbRandomSpiral) {
    if (pb.dir % 2) BtlNpcNotifyPb(pb.startCol, 0);
    else BtlNpcNotifyPb(0, pb.startRow);
  }
  // The sweeps run along their first line away from the corner: rows from the start column,
  // columns from the start row.
  if (pb.pattern == kPbRows) pb.dir = pb.cornerCol == 1 ? 0 : 2;
  if (pb.pattern == kPbColumns) pb.dir = pb.cornerRow == 2 ? 1 : 3;
}

void BtlPbStop() {
  if (gPb) gPb->finished = true;
}

void BtlPbDrive() {
  if (!gPb || gPb->state != 1) return;
  BtlPbCtrl& pb = *gPb;
  if (pb.tick == 0 && !pb.finished) NewBlock(pb);
  bool falling = false;
  for (BtlPbFall& f : pb.falls) falling |= Fall(pb, f);
  if (!falling && pb.finished) pb.state = 0;
  pb.tick = std::uint16_t(pb.tick + 2);
  if (pb.tick >= pb.interval) pb.tick = 0;
}

int BtlPbCountActive() {
  if (!gPb) return 0;
  int n = 0;
  for (const BtlPbFall& f : gPb->falls) n += f.active == 0;
  return n;
}

const BtlPbCtrl* BtlPbGet() { return gPb.get(); }
int BtlPbRingModels() { return gRingModels; }

void BtlPbInstall() {
  BtlLoopHooks loop = BtlGetLoopHooks();
  loop.pbStart = [](int margin, int pattern, int paced) { BtlPbStart(pattern, paced, margin); };
  loop.pbDrive = BtlPbDrive;
  loop.pbStop = BtlPbStop;
  loop.pbCountActive = BtlPbCountActive;
  BtlSetLoopHooks(&loop);
  BtlStageSteps steps = BtlStageGetSteps();
  steps.pbInit = BtlPbCreate;
  steps.pbTerm = BtlPbDelete;
  BtlStageSetSteps(&steps);
}
