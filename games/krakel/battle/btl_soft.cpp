/*
 * Runs the blocks as small state machines in one object pool, with their models, flames and wobble
 * counts in side arrays under the same pool index. BtlSoftBlockInit makes the pool and
 * BtlSoftBlockLoadModels the templates; both come before SetSoftBlock, because a block copies the
 * templates when it is entered. Kicks, blasts and drops set a block's state or marks, and
 * BtlSoftBlockUpdate then carries them out frame by frame. Lookups by cell start from the field's
 * CELL_SOFT bit, so code that moves, drops or releases a block has to keep that bit in step with
 * it.
 */
#include "games/krakel/battle/btl_soft.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/btl_stagedef.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

namespace {

// Character bits are not part of this mask; Candidates adds those of kCharaOthers itself.
constexpr std::uint32_t kNotCandidate =
    CELL_LINEFIRE | CELL_WALL | CELL_NOSOFT | CELL_NOBOMB | CELL_NOWALK | CELL_HARD | CELL_SOFT;
// Bit 0 is masked out, so a cell that carries slot 0's bit alone can still be a candidate.
constexpr std::uint32_t kCharaOthers = CELL_CHARA & ~1u;  // slots 1..10
// Fire and items are absent on purpose of the test in Slide: a block passes over both and deals
// with them there. Characters are tested beside this mask because they are stunned first.
constexpr std::uint32_t kSlideBlockers = CELL_WALL | CELL_PBLOCK | CELL_HARD | CELL_SOFT | CELL_BOMB;
constexpr int kCorner = 4;            // cells of the start corners kept free
constexpr int kFadeTicks = 10;
// Four frames a cell: from a centre at 2048 a block goes to 3072, 4096, 5120 and 6144, which is
// the next cell's centre. Unpushed slides therefore land exactly on centres.
constexpr int kSlideStep = 1024;      // 1/4096 cell per frame
constexpr int kCentre = 2048;
constexpr int kDropSpeed = 80;        // world units per frame
constexpr int kItemDoor = 12;
constexpr int kPassOverBlocks = 13;   // the first blocks of types 2 and 11 keep off marked cells
constexpr int kSeBurn = 6;
constexpr int kTypeCentreFree = 37;
constexpr int kFamilyGimmickWall = 6, kFamilyTurn = 8;  // their gimmick cells turn a sliding block back

// The blocks of types 3 and 24 wobble now and then: one chance in 100 a frame while still, then
// 120 frames of rest.
constexpr int kIdleChance = 100, kIdleRestFrames = 120;
constexpr float kIdleEnd = 39.0f, kIdleSpeed = 1.0f;

constexpr float kCellWorld = 200.0f;  // world units a cell
constexpr char kMapDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/map/";
constexpr char kSoftDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/soft/";

using vlib::graphics::v3dLight;
using vlib::graphics::v3dModel;

ObjPool* gPool = nullptr;
v3dModel* gTemplate = nullptr;            // the stage's block model; null: blocks are not drawn
v3dModel* gBurnTemplate = nullptr;        // the flame a burning block turns into
v3dModel* gModels[kSoftCapacity] = {};    // each block's copy, by pool index
v3dModel* gBurns[kSoftCapacity] = {};     // each block's burn, in the world while it burns
constexpr float kBurnFade = 0.1f;         // the burn's alpha a tick of the fade left
std::uint8_t gIdle[kSoftCapacity] = {};   // frames since a block's wobble began, 0 at rest

void DropModel(int index) {
  BtlDropModel(gModels[index]);
  BtlDropModel(gBurns[index]);
}

// The block's models at its position; the field is centred on the origin, up is -y.
void PlaceModel(const SoftBlock* b) {
  const int index = gPool->IndexOf(b);
  float at[3];
  BtlSoftBlockModelAt(b, at);
  for (v3dModel* model : {gModels[index], gBurns[index]})
    if (model) BtlPlaceFrame(model, at);
}

// The models are placed on the block again: they no longer trail it.
void Settle(SoftBlock* b) {
  b->lagX = b->lagY = 0;
  PlaceModel(b);
}

// Of a step `move`, what the rest push still takes; the model trails by that much more.
void Absorb(std::int32_t& rest, std::int32_t& lag, int move) {
  // The first half cell of a kick goes into the lag. With rest 2048, two steps of 1024 bring rest
  // to 0 and lag to 2048; later steps leave the lag alone, so the model follows half a cell
  // behind. A step in the negative direction gives a negative lag.
  if (rest <= 0 || move == 0) return;
  const int taken = std::min(rest, std::abs(move));
  rest -= taken;
  lag += move > 0 ? taken : -taken;
}

// The steps are measured from the old position, so x and y are overwritten only after both axes
// are absorbed.
void MoveTo(SoftBlock* b, int nx, int ny) {
  Absorb(b->pushRestX, b->lagX, nx - b->x);
  Absorb(b->pushRestY, b->lagY, ny - b->y);
  b->x = nx;
  b->y = ny;
}

v3dLight* gLight = nullptr;  // the blocks' and their burns' one light
constexpr float kLightType0[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kLightHeroes[4] = {0.85f, 0.85f, 0.8f, 1.0f};
constexpr float kLightCustom[4] = {0.8f, 0.85f, 1.0f, 1.0f};
constexpr int kBlockPriority = 3;

// Runs before any block copies the templates, so that the copies bring the priority and the shared
// light with them. Without a block template no light is made, and a burn template is left unlit.
void LightTemplates() {
  if (!gTemplate) return;
  gTemplate->SetPriority(kBlockPriority);
  gLight = new v3dLight(0);
  gLight->Init();
  const float* preset = BtlSoftBlockLightPreset(BtlSetupGetGameType(), BtlSetupGetChara(0));
  std::copy(preset, preset + 4, gLight->ambient_);
  gTemplate->SetLight(gLight);
  if (gBurnTemplate) gBurnTemplate->SetLight(gLight);
}

// The block's copy in the world and its burn's copy kept aside until the block catches fire.
void MakeModel(const SoftBlock* b) {
  const int index = gPool->IndexOf(b);
  // A pool index is used again by later blocks, so whatever it still holds is dropped before new
  // copies are stored.
  DropModel(index);
  if (gBurnTemplate) gBurns[index] = new v3dModel(*gBurnTemplate);
  if (!gTemplate) return;
  gModels[index] = new v3dModel(*gTemplate);
  if (auto* world = BtlStageGetWorld()) world->AddFrame(gModels[index]);
  PlaceModel(b);
}

// The block gives way to its flame, which plays its motion round and round as it fades.
void ShowBurn(const SoftBlock* b) {
  // The block's own model goes first; on a stage without a burn template nothing is drawn for the
  // rest of the fade.
  const int index = gPool->IndexOf(b);
  BtlDropModel(gModels[index]);
  v3dModel* burn = gBurns[index];
  if (!burn) return;
  burn->SetAlpha(1.0f);
  if (auto* world = BtlStageGetWorld()) world->AddFrame(burn);
  if (burn->Control()) burn->Control()->Play(0, 1, 0.0f);
  PlaceModel(b);
}

void FadeBurn(const SoftBlock* b) {
  v3dModel* burn = gBurns[gPool->IndexOf(b)];
  // The timer falls from 10 by 2 a frame, so the alpha runs 0.8, 0.6, 0.4, 0.2 and 0.
  if (burn && b->timer < kFadeTicks) burn->SetAlpha(float(b->timer) * kBurnFade);
}

void InitBlock(void* element) {
  auto* b = static_cast<SoftBlock*>(element);
  // The head belongs to the pool, so it is carried over the reset of the block; the zeroed fields
  // then get their two values for "none".
  const ObjHead head = b->head;
  *b = SoftBlock{};
  b->head = head;
  b->kicker = 255;
  b->item = -1;
}

int Fw() { return BtlGetMapWidth(); }
int Fh() { return BtlGetMapHeight(); }
bool Versus() { return BtlSetupGetMode() == kBtlModeVersus; }
std::uint32_t Attr(int col, int row) { return FieldMapGetAttr(unsigned(col), unsigned(row)); }

// True in the four 4 by 4 corner squares: on a field 15 cells wide the columns are 0..3 and
// 11..14.
bool InCorner(int col, int row) {
  return (col < kCorner || col >= Fw() - kCorner) && (row < kCorner || row >= Fh() - kCorner);
}

// The 3 by 3 square round the middle cell: columns 6..8 on a field 15 cells wide.
bool InCentre(int col, int row) {
  return col >= Fw() / 2 - 1 && col <= Fw() / 2 + 1 && row >= Fh() / 2 - 1 && row <= Fh() / 2 + 1;
}

// Lists the free cells inside the outermost ring, row by row, each packed as row * width + col.
// The list is a snapshot: a block entered afterwards makes it stale.
std::vector<int> Candidates() {
  const bool centreFree = Versus() || BtlSetupGetGameType() == kTypeCentreFree;
  std::vector<int> cells;
  for (int row = 1; row <= Fh() - 2; ++row)
    for (int col = 1; col <= Fw() - 2; ++col)
      if (!(Attr(col, row) & (kNotCandidate | kCharaOthers)) && !InCorner(col, row) &&
          !(centreFree && InCentre(col, row)))
        cells.push_back(row * Fw() + col);
  return cells;
}

// The item counts the blocks hide: the setup's selection, else the stage's row of player 0's hero.
std::vector<int> ItemCounts() {
  std::vector<int> counts(kStageItemKinds, 0);
  const int chara = BtlSetupGetChara(0);
  // Characters 5..9 share the rows of 0..4, so character 7 reads row 2. Any other character
  // outside the table reads row 0.
  const int row = chara >= 5 && chara <= 9 ? chara - 5 : chara >= 0 && chara < kStageItemRows ? chara : 0;
  const StageDef* def = BtlStageGet()->def;
  for (int k = 0; k < kStageItemKinds; ++k)
    counts[std::size_t(k)] = BtlSetupGetItemSelect() ? BtlSetupGetItemCount(k) : def->items[row][k];
  return counts;
}

// Treats the counts as one run of items handed out in order of placement. With counts 2, 0, 1 the
// first two blocks get kind 0, the third gets kind 2 and later ones get -1. In versus mode kind 12
// turns into kind 0.
int ItemOf(const std::vector<int>& counts, int placed) {
  int sum = 0;
  for (int k = 0; k < kStageItemKinds; ++k) {
    sum += counts[std::size_t(k)];
    if (sum > placed) return k == kItemDoor && Versus() ? 0 : k;
  }
  return -1;
}

// The r-th candidate; on types 2 and 11 of the story the first blocks pass over marked cells,
// going round to the first candidate, and -1 when every one is marked.
int Pick(const std::vector<int>& cells, int r, int placed) {
  const int type = BtlSetupGetGameType();
  const bool passOver = BtlSetupGetMode() == kBtlModeStory && (type == 2 || type == 11) && placed < kPassOverBlocks;
  for (std::size_t n = 0; n < cells.size(); ++n) {
    // The modulo takes the search past the end: with 6 candidates and r = 5, a marked last cell is
    // followed by cell 0 of the list.
    const int cell = cells[(std::size_t(r) + n) % cells.size()];
    if (!passOver || !(Attr(cell % Fw(), cell / Fw()) & CELL_FLAGS)) return cell;
  }
  return -1;
}

// Only marks the block; the flame and the sound follow when Update meets kSoftOnFire. Clearing the
// timer drops any delay still running.
void StartBurn(SoftBlock* b) {
  b->state = kSoftOnFire;
  b->timer = 0;
}

// Ends a block without leaving its item. The index, col and row are read from the block, so the
// pool gets it back last.
void Release(SoftBlock* b) {
  DropModel(gPool->IndexOf(b));
  FieldMapClearAttr(b->col, b->row, CELL_SOFT);
  gPool->Release(b);
}

void Gone(SoftBlock* b) {
  // These are copied because Release hands the block back to the pool. The item is put down after
  // CELL_SOFT is cleared, and is lost if the cell already holds one.
  const int col = b->col, row = b->row, item = b->item;
  Release(b);
  const auto put = BtlStageGetSteps().itemPut;
  if (item >= 0 && !(Attr(col, row) & CELL_ITEM) && put) put(col, row, item);
}

// The % operator keeps the sign of a negative value, hence the added size: with 15 cells, -1024
// becomes 60416, which lies in cell 14.
int Wrap(int v, int size) { return (v % size + size) % size; }

// One frame's step towards dir, stopping at the centre of the cell on each axis it crosses.
void StepTowards(SoftBlock* b, int dir, int& nx, int& ny) {
  // The stage's X push acts on odd directions and its Y push on even ones, on top of the slide
  // step.
  nx = b->x + kBtlDirSteps[dir].col * kSlideStep + (dir & 1 ? BtlStageGetPushX() : 0);
  ny = b->y + kBtlDirSteps[dir].row * kSlideStep + (dir & 1 ? 0 : BtlStageGetPushY());
  auto cut = [](std::int32_t from, int& to) {
    const int centre = (from & ~4095) + kCentre;
    // A push can make the step uneven, so a block could jump over the centre, and the tests for
    // exact centres would miss it. From 1500 to 2600 the offsets -548 and 552 have opposite signs,
    // so the step ends at 2048. A block that starts on the centre gives a product of 0 and moves
    // on freely.
    if (to >> kCellShift == from >> kCellShift && (from - centre) * (to - centre) < 0) to = centre;
  };
  cut(b->x, nx);
  cut(b->y, ny);
}

// Keeps the position and turns the direction round, 3 becoming 1; Rest then takes the block back.
// A block refused at offset 3072 reaches 2048 on its next step.
void Bounce(SoftBlock* b) {
  b->state = kSoftResting;
  b->dir = std::uint8_t((b->dir + 2) & 3);
}

// Bits 0..10 of the attribute are the character slots. Without a stun hook the loop does not run
// at all.
void StunOn(std::uint32_t cell) {
  const auto stun = BtlWalkGetHooks().stun;
  for (int slot = 0; slot <= 10 && stun; ++slot)
    if (cell & (1u << slot))
      if (SprObj* chara = BtlCharaFind(slot)) stun(chara);
}

void Slide(SoftBlock* b) {
  int nx = 0, ny = 0;
  StepTowards(b, b->dir, nx, ny);
  // Wrapping comes before the cell is worked out, so the cell beyond an edge is the one on the
  // opposite side and goes through the same tests.
  nx = Wrap(nx, Fw() * kCellUnits);
  ny = Wrap(ny, Fh() * kCellUnits);
  const int col = nx >> kCellShift, row = ny >> kCellShift;
  // Obstacles are looked at only when the step enters another cell, and before anything is
  // changed, so a refused step leaves the block and the field as they were.
  if (col != b->col || row != b->row) {
    const std::uint32_t cell = Attr(col, row);
    if (cell & CELL_CHARA) StunOn(cell);
    const int family = BtlStageGetGimmickFamily();
    const bool gimmickBlocks = (family == kFamilyGimmickWall || family == kFamilyTurn) && (cell & CELL_GIMMICK);
    // Characters stop the block as well as being stunned. Gimmick cells stop it only for the two
    // families named above.
    if ((cell & (CELL_CHARA | kSlideBlockers)) || gimmickBlocks) {
      Bounce(b);
      return;
    }
    if (cell & CELL_FIRE) {
      // The block puts out the fire it enters and catches it, but burns only once it reaches a
      // centre.
      BtlFireRemoveAt(col, row);
      b->burnAfterMove = true;
    }
    // A block sliding over an item runs it over, as a moving bomb does.
    if (cell & CELL_ITEM) BtlItemRunOver(col, row);
    // The bit moves to the new cell as soon as the border is crossed, together with col and row.
    // The field's index is not rewritten here; BtlSoftBlockAt finds a moved block by searching the
    // pool.
    FieldMapClearAttr(b->col, b->row, CELL_SOFT);
    FieldMapSetAttr(unsigned(col), unsigned(row), CELL_SOFT);
    b->col = std::uint8_t(col);
    b->row = std::uint8_t(row);
  }
  MoveTo(b, nx, ny);
  if (b->burnAfterMove && (nx & 4095) == kCentre && (ny & 4095) == kCentre) StartBurn(b);
}

// Keeps stepping in the block's direction until both axes stand exactly on a centre, then lets it
// stand or burn. Settling there removes the lag left by the kick.
void Rest(SoftBlock* b) {
  int nx = 0, ny = 0;
  StepTowards(b, b->dir, nx, ny);
  MoveTo(b, nx, ny);
  if ((nx & 4095) != kCentre || (ny & 4095) != kCentre) return;
  if (b->burnAfterMove) StartBurn(b);
  else b->state = kSoftStanding;
  Settle(b);
}

// Clears the cell of what stood on it before the block takes it. BtlSoftBlockDrop had removed
// CELL_SOFT for the fall, so it has to be set again here.
void Land(SoftBlock* b) {
  b->height = 0;
  b->state = kSoftStanding;
  Settle(b);
  const int col = b->col, row = b->row;
  BtlBombCrush(BtlBombGetAt(col, row));
  BtlFireRemoveAt(col, row);
  BtlItemRemoveAt(col, row);
  // The cell's bit was clear during the fall, so another block may have been entered or slid in;
  // it goes without burning or leaving its item. The next element is fetched before the release,
  // which takes the current one off the list.
  for (void* e = gPool->First(); e;) {
    void* next = gPool->Next(e);
    auto* other = static_cast<SoftBlock*>(e);
    if (other != b && other->col == col && other->row == row) {
      DropModel(gPool->IndexOf(other));
      gPool->Release(other);
    }
    e = next;
  }
  FieldMapSetAttr(unsigned(col), unsigned(row), CELL_SOFT);
  const std::uint32_t cell = Attr(col, row);
  for (int slot = 0; slot <= 10; ++slot) {
    if (!(cell & (1u << slot))) continue;
    // Landing on a character sets the block itself on fire too. Several characters on the cell
    // repeat this without further effect.
    StartBurn(b);
    BtlCharaCrush(slot);
  }
}

bool Wobbles() { return BtlSoftBlockWobbles(BtlSetupGetGameType()); }

void Idle(const SoftBlock* b) {
  const int index = gPool->IndexOf(b);
  std::uint8_t& count = gIdle[index];
  if (count != 0) {
    // Runs from 1 to 120 and then back to 0, where the draw for a new wobble starts again.
    count = count >= kIdleRestFrames ? 0 : std::uint8_t(count + 1);
    return;
  }
  if (RandRange(0, kIdleChance - 1) != 0) return;
  if (gModels[index] && gModels[index]->Control()) gModels[index]->Control()->PlaySection(0, 0, 0.0f, kIdleEnd, kIdleSpeed);
  count = 1;
}

int Update(void* element) {
  auto* b = static_cast<SoftBlock*>(element);
  switch (b->state) {
    case kSoftStanding:
      if (b->timer < 0) {
        // A delay climbs towards zero by 2 a frame and is cut off there: -5 goes to -3, -1 and 0,
        // so the block catches fire on the third frame.
        b->timer = std::int16_t(b->timer + 2 > 0 ? 0 : b->timer + 2);
        if (b->timer == 0) StartBurn(b);
      }
      // The delay may just have set the block on fire, so the state is tested again before it can
      // wobble.
      if (b->state == kSoftStanding && Wobbles()) Idle(b);
      break;
    case kSoftOnFire:
      // This state lasts a single frame, so the flame and the sound start once; the fade takes
      // over on the next.
      ShowBurn(b);
      BtlPlaySe(kSeBurn);
      b->state = kSoftFading;
      b->timer = kFadeTicks;
      break;
    case kSoftFading:
      b->timer = std::int16_t(b->timer < 2 ? 0 : b->timer - 2);
      FadeBurn(b);
      if (b->timer == 0) b->state = kSoftGone;
      break;
    case kSoftGone: Gone(b); break;
    case kSoftSliding: Slide(b); break;
    case kSoftResting: Rest(b); break;
    case kSoftFalling:
      // Heights are negative in the air: with a speed of 80, a block at -200 goes to -120 and -40,
      // and the next step would pass 0, so it lands.
      if (b->height + b->fallSpeed < 0) b->height += b->fallSpeed;
      else Land(b);
      break;
    default: break;
  }
  // Gone may have released the block, so its live flag is checked before its models are touched.
  // Standing blocks do not move and need no placing.
  if ((b->head.flags & 1) && b->state != kSoftStanding) PlaceModel(b);
  return 0;
}

}  // namespace

// An existing pool is kept with its blocks; only the wobble counts start afresh.
void BtlSoftBlockInit() {
  if (!gPool) gPool = ObjPoolCreate(kSoftCapacity, sizeof(SoftBlock), ObjPoolHeadOps(InitBlock));
  for (std::uint8_t& count : gIdle) count = 0;
}

void BtlSoftBlockLoadModels() {
  const StageDef* def = BtlStageGet() ? BtlStageGet()->def : nullptr;
  if (!def || !def->models[kStageModelSoft][0]) return;
  const int type = BtlSetupGetGameType();
  const bool map = type <= 4 || (type >= 11 && type <= 13) || (type >= 21 && type <= 25);
  vlibSetDataDir(map ? kMapDir : kSoftDir);
  gTemplate = Wobbles() ? BtlLoadModel(def->models[kStageModelSoft], {kSoftBlockIdleMotion})
                        : BtlLoadModel(def->models[kStageModelSoft]);
  // The stage's set-up has loaded the block (from the map directory) and the burn with its motion:
  // a stage whose block is missing from its own directory takes that block.
  const v3dModel* block = BtlStageGetExtra(def->models[kStageModelSoft]);
  if (!gTemplate && block) gTemplate = new v3dModel(*block);
  if (const v3dModel* burn = BtlStageGetExtra(def->models[kStageModelSoftBurn])) gBurnTemplate = new v3dModel(*burn);
  // Comes last because it lights whichever templates were found above.
  LightTemplates();
}

const float* BtlSoftBlockLightPreset(int gameType, int chara) {
  if (gameType == 0) return kLightType0;
  return chara <= 4 ? kLightHeroes : kLightCustom;
}

void BtlSoftBlockModelAt(const SoftBlock* b, float at[3]) {
  // The lag is taken off so that the model trails the block. On a field 15 cells wide, x = 2048
  // gives (0.5 - 7.5) * 200 = -1400. The z axis runs against the rows: row 0 has the largest z.
  at[0] = (float(b->x - b->lagX) / kCellUnits - float(BtlGetMapWidth()) / 2) * kCellWorld;
  at[1] = float(b->height);
  at[2] = (float(BtlGetMapHeight()) / 2 - float(b->y - b->lagY) / kCellUnits) * kCellWorld;
}

v3dModel* BtlSoftBlockTemplate() { return gTemplate; }

// The blocks' copies go before the templates and the light they were made with, and the pool goes
// last.
void BtlSoftBlockTerm() {
  for (int i = 0; i < kSoftCapacity; ++i) DropModel(i);
  for (v3dModel** t : {&gTemplate, &gBurnTemplate}) {
    if (*t) vlibObjectRelease(*t);
    *t = nullptr;
  }
  if (gLight) vlibObjectRelease(gLight);
  gLight = nullptr;
  ObjPoolDelete(gPool);
  gPool = nullptr;
}

void SetSoftBlock() {
  const std::vector<int> counts = ItemCounts();
  std::vector<int> cells = Candidates();
  const std::size_t start = cells.size();
  bool halfway = false;
  for (int n = BtlStageGet()->def->softCount, placed = 0; n > 0 && !cells.empty(); --n, ++placed) {
    // Calls the set-up's frame step once, at the first pass with half the candidates or fewer
    // left: with 80 at the start, when 40 remain.
    if (!halfway && cells.size() * 2 <= start) {
      halfway = true;
      if (BtlStageGetSteps().setupFrame) BtlStageGetSteps().setupFrame();
    }
    const int cell = Pick(cells, RandRange(0, int(cells.size()) - 1), placed);
    // Each cell left is marked and this block must avoid marked cells, so placing ends early.
    if (cell < 0) return;
    const int col = cell % Fw(), row = cell / Fw(), item = ItemOf(counts, placed);
    BtlSoftBlockEntry(col, row, item, 0);
    platform::logf("krakel: soft block %d %d item %d", col, row, item);
    // The new block has taken its cell, so the list is built again before the next draw.
    cells = Candidates();
  }
}

// The burn copy exists from the block's creation, so a non-null result does not mean that the
// block is burning.
v3dModel* BtlSoftBlockModelOf(const SoftBlock* b, bool burn) {
  if (!b || !gPool) return nullptr;
  const int index = gPool->IndexOf(b);
  return index < 0 || index >= kSoftCapacity ? nullptr : burn ? gBurns[index] : gModels[index];
}

bool BtlSoftBlockWobbles(int gameType) { return gameType == 3 || gameType == 24; }

int BtlSoftBlockIdleCount(const SoftBlock* b) { return b && gPool ? gIdle[gPool->IndexOf(b)] : 0; }

SoftBlock* BtlSoftBlockAt(int col, int row) {
  if (!gPool || !(Attr(col, row) & CELL_SOFT)) return nullptr;
  // The field's index is only a hint: the block may have slid away or its pool place may hold
  // another. It is accepted if it is live and on this cell; otherwise the whole pool is searched.
  auto* hinted = static_cast<SoftBlock*>(gPool->GetItem(FieldMapGetIndex(unsigned(col), unsigned(row))));
  if (hinted && (hinted->head.flags & 1) && hinted->col == col && hinted->row == row) return hinted;
  for (void* e = gPool->First(); e; e = gPool->Next(e)) {
    auto* b = static_cast<SoftBlock*>(e);
    if (b->col == col && b->row == row) return b;
  }
  return nullptr;
}

// A negative height makes a block that hangs in the air in the standing state until
// BtlSoftBlockDrop lets it fall.
void BtlSoftBlockEntry(int col, int row, int item, int height) {
  if (!gPool || (Attr(col, row) & CELL_SOFT)) return;
  auto* b = static_cast<SoftBlock*>(gPool->Alloc(nullptr));
  if (!b) return;
  b->col = std::uint8_t(col);
  b->row = std::uint8_t(row);
  b->item = std::int8_t(item);
  b->state = kSoftStanding;
  b->height = height;
  b->x = col * kCellUnits + kCentre;
  b->y = row * kCellUnits + kCentre;
  FieldMapSetAttr(unsigned(col), unsigned(row), CELL_SOFT);
  FieldMapSetIndex(unsigned(col), unsigned(row), gPool->IndexOf(b));
  // The models are placed from x, y and height, so those are filled in first.
  MakeModel(b);
}

void BtlSoftBlockFire(int col, int row, int delay) {
  SoftBlock* b = BtlSoftBlockAt(col, row);
  if (!b) return;
  // A new delay replaces one already running. A moving block ignores the delay and burns at a
  // centre, and blocks that burn, fade or fall take no notice.
  if (b->state == kSoftStanding) {
    if (delay) b->timer = std::int16_t(delay);
    else StartBurn(b);
  } else if (b->state == kSoftSliding || b->state == kSoftResting) {
    b->burnAfterMove = true;
  }
}

// The block vanishes at once, without flame or item, because it goes round Gone.
void BtlSoftBlockCrush(int col, int row) {
  if (SoftBlock* b = BtlSoftBlockAt(col, row)) Release(b);
}

int BtlSoftBlockKick(int col, int row, int dir, int slot) {
  SoftBlock* b = BtlSoftBlockAt(col, row);
  if (!b || b->state != kSoftStanding || dir < 0 || dir > 3) return 0;
  // A burn delay already running is kept but stands still during the slide, since Update counts it
  // only while the block stands.
  b->state = kSoftSliding;
  b->x = col * kCellUnits + kCentre;
  b->y = row * kCellUnits + kCentre;
  b->dir = std::uint8_t(dir);
  b->kicker = std::uint8_t(slot);
  b->pushRestX = b->pushRestY = kCentre;
  return 1;
}

void BtlSoftBlockDrop(int col, int row) {
  SoftBlock* b = BtlSoftBlockAt(col, row);
  if (!b) return;
  // The cell is free of the block while it falls. The lookup above needs the bit, so it is cleared
  // only after the block is found.
  FieldMapClearAttr(unsigned(col), unsigned(row), CELL_SOFT);
  b->fallSpeed = kDropSpeed;
  b->state = kSoftFalling;
}

void BtlSoftBlockStopAll() {
  for (void* e = gPool ? gPool->First() : nullptr; e; e = gPool->Next(e)) {
    auto* b = static_cast<SoftBlock*>(e);
    if (b->state == kSoftSliding) b->state = kSoftResting;
  }
}

// A block waiting out its burn delay still stands, so it is not counted.
int BtlSoftBlockCountBusy() {
  int busy = 0;
  for (void* e = gPool ? gPool->First() : nullptr; e; e = gPool->Next(e))
    if (static_cast<SoftBlock*>(e)->state != kSoftStanding) ++busy;
  return busy;
}

void BtlSoftBlockUpdate() {
  if (gPool) gPool->ForEach(Update);
}

// Takes the first block until the pool is empty, so no pointer is held across a release. Hidden
// items go with their blocks.
void BtlSoftBlockRemoveAll() {
  while (void* e = gPool ? gPool->First() : nullptr) Release(static_cast<SoftBlock*>(e));
}
