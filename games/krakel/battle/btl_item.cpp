/*
 * Runs the items and the exit door of the battle field, each a pool element with a state, a tick
 * timer and its own copy of a template model. BtlItemEntry and BtlItemThrow create elements, the
 * take, fire and jump calls change their state, and Update moves each one on every frame until
 * BtlItemRelease gives it back. The field map is the shared record: an element on the ground marks
 * its cell with CELL_ITEM or CELL_DOOR, one in the air marks nothing. An event that reaches an
 * appearing element waits in its pending field until the element has settled. The pool must exist
 * before anything is entered, and the templates must be loaded for the models to show.
 */
#include "games/krakel/battle/btl_item.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_draw.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

namespace {

constexpr std::uint32_t kDoorSearchBlocked = CELL_BOMB | CELL_SOFT | CELL_ITEM | CELL_GIMMICK | CELL_HARD | CELL_DOOR;
// Unlike the door search this lets hard cells through, so a caller that names a cell decides about
// those itself.
constexpr std::uint32_t kEntryBlocked = CELL_BOMB | CELL_SOFT | CELL_ITEM | CELL_GIMMICK | CELL_DOOR;
// CELL_FIRE is left out on purpose of the test: an item may come down in flames, and Settle then
// burns it.
constexpr std::uint32_t kLandingBlocked = CELL_BOMB | CELL_SOFT | CELL_ITEM | CELL_GIMMICK | CELL_HARD | CELL_PBLOCK |
                                          CELL_NOWALK | CELL_NOBOMB | CELL_WALL | CELL_DOOR;
// A cell of 4096 units takes 8 steps; the timer gains 2 steps a frame, so an item crosses a cell
// in 4 frames.
constexpr int kFlightSpeed = 512;      // 1/4096 cell per flight step
// Three quarters of a cell, which PlaceInFlight turns into 3072 / 128 * 6.25 = 150 world units.
constexpr int kFlightPeak = 3072;      // 1/4096 cell
// Ticks, two a frame.
constexpr int kAppearTicks = 10;
constexpr int kBurnTicks = 4;
constexpr int kVanishTicks = 32;
constexpr int kDoorHitTicks = 40;      // the red door waits before the enemies come
constexpr int kDoorReleaseTicks = 100;  // an enemy at each 20 ticks of it
constexpr int kDoorClosingTicks = 120;
constexpr int kBouncesMax = 42;        // cells added to a flight before the item gives up
// Pending 1 means taken for an appearing item, burn on landing for a flying one.
constexpr int kPendingTake = 1, kPendingBurnOnLanding = 1, kPendingBurn = 2, kPendingJump = 8;
constexpr int kSeDoorOpen = 13, kSeDoorEnemy = 14, kSeDoorClose = 22;
constexpr int kMsgDoorEnemies = 29;

constexpr char kItemDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/item/";
constexpr float kCellWorld = 200.0f;     // world units a cell
// Must agree with kCellWorld: a whole cell is 4096 / 128 * 6.25 = 200 world units.
constexpr float kUnitWorld = 6.25f;      // world units per 128 units of 1/4096 cell

// Kinds 0..11 share the boxes' motion; the burn (a name of our own) is drawn like the soft
// blocks' burn, a flat flame that spreads.
constexpr const char* kModelFiles[kItemTemplates] = {
    "men_box_01.qms.psp.qmr", "men_box_02.qms.psp.qmr", "men_box_03.qms.psp.qmr", "men_box_04.qms.psp.qmr",
    "men_box_05.qms.psp.qmr", "men_box_06.qms.psp.qmr", "men_box_07.qms.psp.qmr", "men_box_08.qms.psp.qmr",
    "men_box_09.qms.psp.qmr", "men_box_10.qms.psp.qmr", "men_box_11.qms.psp.qmr", "men_box_12.qms.psp.qmr",
    "wap01.qms.psp.qmr",      "wap02.qms.psp.qmr",      "itm_burn.qms.psp.qmr"};
constexpr const char* kBoxMotion = "men_box_01.qms.qmm";

using vlib::graphics::v3dModel;

ObjPool* gPool = nullptr;
// Each hook may be empty, so every call tests it first.
BtlItemHooks gHooks{};
v3dModel* gTemplates[kItemTemplates] = {};
v3dModel* gModels[kItemCapacity] = {};  // each item's copy, by pool index
v3dModel* gClosing = nullptr;            // the door's closing effect once the player is through

int Fw() { return BtlGetMapWidth(); }
int Fh() { return BtlGetMapHeight(); }
// The second modulo step brings negative values into range: with a span of 13, -1 becomes 12 and
// 15 becomes 2.
int Wrap(int v, int span) { return ((v % span) + span) % span; }
bool Versus() { return BtlSetupGetMode() == kBtlModeVersus; }
std::uint32_t Attr(int col, int row) { return FieldMapGetAttr(unsigned(col), unsigned(row)); }
void Set(int col, int row, std::uint32_t bits) { FieldMapSetAttr(unsigned(col), unsigned(row), bits); }
void Clear(int col, int row, std::uint32_t bits) { FieldMapClearAttr(unsigned(col), unsigned(row), bits); }
// Counts down by a frame, to 0 when less than a frame is left.
std::int16_t Down(int t) { return std::int16_t(t < 3 ? 0 : t - 2); }

void DropModel(int index) { BtlDropModel(gModels[index]); }

// Puts a model on the item's cell; the field is centred on the origin.
void PlaceOnCell(v3dModel* model, const BtlItem* item, float turn) {
  // Columns grow to the right but rows grow towards negative z. On a field 13 wide and 11 high,
  // column 6, row 5 is the origin and column 0, row 0 stands at x -1200, z 1000.
  const float at[3] = {float(item->col - BtlGetMapWidth() / 2) * kCellWorld, 0.0f,
                       float(BtlGetMapHeight() / 2 - item->row) * kCellWorld};
  BtlPlaceFrame(model, at, 1.0f, turn);
}

// A resting item, turned by its direction.
void PlaceAtCell(const BtlItem* item) {
  static const float kTurn[4] = {0.0f, 1.5707964f, 3.1415927f, -1.5707964f};
  PlaceOnCell(gModels[item->modelSlot], item, kTurn[item->dir & 3]);
}

void PlaceInFlight(const BtlItem* item, const BtlItemPoint& p) {
  // The flight point is a cell's centre, hence the half cell taken off, so that an item ends its
  // flight exactly where PlaceOnCell would put it. Height is negated because up is negative.
  const float at[3] = {float(p.x - BtlGetMapWidth() / 2 * kCellUnits - kCellUnits / 2) / 128.0f * kUnitWorld,
                       -float(p.h) / 128.0f * kUnitWorld,
                       float(BtlGetMapHeight() / 2 * kCellUnits + kCellUnits / 2 - p.y) / 128.0f * kUnitWorld};
  BtlPlaceFrame(gModels[item->modelSlot], at);
}

// A copy of a template in the world with its motion played once; null without the template.
v3dModel* CopyTemplate(int templateIndex) {
  const v3dModel* from = gTemplates[templateIndex];
  if (!from) return nullptr;
  auto* model = new v3dModel(*from);
  if (model->Control()) model->Control()->Play(0, 0, 0.0f);
  if (auto* world = BtlStageGetWorld()) world->AddFrame(model);
  return model;
}

// The item's own copy of a template, on its cell.
void MakeModel(const BtlItem* item, int templateIndex) {
  // The slot is the element's pool index, so no two live items share one. The old copy goes first,
  // since the burn replaces the item's model in the same slot.
  DropModel(item->modelSlot);
  gModels[item->modelSlot] = CopyTemplate(templateIndex);
  PlaceAtCell(item);
}

// Clears an element for its new user but keeps the pool's head with only the in-use bit, which
// drops the old kind. The thrower must be -1, because 0 is a valid slot.
void InitItem(void* element) {
  auto* item = static_cast<BtlItem*>(element);
  const ObjHead head = item->head;
  *item = BtlItem{};
  item->head = head;
  item->head.flags &= 1u;
  item->thrower = -1;
}

// The kind lives in bits 1..7 of the head's flags, above the in-use bit: kind 5 on a used element
// gives 11. Kinds must therefore stay within 0..127.
void SetKind(BtlItem* item, int kind) { item->head.flags = (item->head.flags & 1u) | (std::uint32_t(kind & 0x7f) << 1); }
bool IsDoor(const BtlItem* item) { return BtlItemKind(item) == kItemDoor; }
std::uint32_t CellBit(const BtlItem* item) { return IsDoor(item) ? CELL_DOOR : CELL_ITEM; }

BtlItem* Alloc() { return gPool ? static_cast<BtlItem*>(gPool->Alloc(nullptr)) : nullptr; }

// Lowers the thrower's flag once; the -1 left behind makes later calls do nothing, so both Settle
// and BtlItemRelease can call it.
void LowerThrower(BtlItem* item) {
  if (item->thrower < 0) return;
  BtlPsSetItemFlying(item->thrower, 0);
  item->thrower = -1;
}

void StartFlight(BtlItem* item, int dir, int distance) {
  item->state = kItemFlying;
  item->dir = std::uint8_t(dir & 3);
  item->distance = std::uint8_t(distance);
  item->speed = kFlightSpeed;
  item->timer = 0;
  // Has to equal the step count BtlItemFlightPoint derives from the distance and speed, or the
  // item would land before or after its drawn arc ends. Three cells give 24 here and 3 * 4096 /
  // 512 = 24 there.
  item->steps = std::uint16_t(distance * 16 / 2);
  item->bounces = 0;
  item->pending = 0;
  // The target is left unwrapped so the flight keeps its direction over the edge; Land wraps it.
  // From column 12 a flight of 3 aims at 15, which is column 2 on a field 13 wide.
  item->targetCol = std::int8_t(item->col + kBtlDirSteps[item->dir].col * distance);
  item->targetRow = std::int8_t(item->row + kBtlDirSteps[item->dir].row * distance);
}

// A delay of 0 shows the flame at once; a negative one is counted up to 0 by Burn, which then
// shows it.
void StartBurn(BtlItem* item, int delay) {
  item->state = kItemBurning;
  item->timer = std::int16_t(delay);
  if (delay == 0) MakeModel(item, kItemTemplateBurn);
}

void Message(int id, const BtlItem* item) {
  if (gHooks.message) gHooks.message(id, item->col, item->row);
}

// Takes the element away with its cell bit: taken, burnt out or run over.
void Remove(BtlItem* item) {
  item->state = kItemInert;
  // The cell bit follows from the kind and position held in the element, so it is cleared before
  // the element goes back to the pool.
  Clear(item->col, item->row, CellBit(item));
  BtlItemRelease(item);
}

// The door search: a random inner cell free of blocks, bombs, items and gimmicks. Each inner cell
// is tried at most once, so a full field ends the search instead of looping for ever.
bool FindDoorCell(int* col, int* row) {
  const int w = Fw() - 2, h = Fh() - 2;
  if (w <= 0 || h <= 0) return false;
  std::vector<int> cells;
  for (int n = 0; n < w * h; ++n) cells.push_back(n);
  platform::logf("ITEM_DOOR SEARCH");
  while (!cells.empty()) {
    const std::size_t pick = std::size_t(RandRange(0, int(cells.size()) - 1));
    // Numbers the cells inside the border row by row. On a 13 by 11 field there are 11 * 9 = 99 of
    // them, and number 25 is column 1 + 3 = 4, row 1 + 2 = 3.
    const int c = 1 + cells[pick] % w, r = 1 + cells[pick] / w;
    platform::logf("ItemEntry %d", int(cells.size()));
    if (!(Attr(c, r) & kDoorSearchBlocked)) {
      *col = c;
      *row = r;
      return true;
    }
    // The last number fills the gap, which removes the tried cell without shifting the rest; the
    // order does not matter for a random pick.
    cells[pick] = cells.back();
    cells.pop_back();
  }
  platform::logf("krakel: no free cell for the door");
  return false;
}

// Slot 0 is the player's: a free slot 0 means none for an extra enemy.
int FirstFreeSlot() {
  const int slot = SprObjFreeCharaSlot();
  return slot > 0 ? slot : -1;
}

// Holds the element for five frames, then settles it and carries out the one event that came in
// meanwhile.
void Appear(BtlItem* item) {
  if (item->timer < kAppearTicks) {
    item->timer = std::int16_t(item->timer + 2);
    return;
  }
  item->state = IsDoor(item) ? kDoorClosed : kItemResting;
  // State, timer and pending are settled before the calls below, because those act on a resting
  // item or closed door and may release this element. That is also why the values are copied out.
  const int pending = item->pending, col = item->col, row = item->row;
  item->timer = 0;
  item->pending = 0;
  if (pending == kPendingTake) BtlItemTake(col, row);
  else if (pending == kPendingBurn) BtlItemFire(col, row, item->burnOwner, 0);
  else if (pending >= kPendingJump) BtlItemJump(col, row, pending - kPendingJump);
}

void PopUp(BtlItem* item) {
  if (item->timer != 0) {
    item->timer = Down(item->timer);
    return;
  }
  // Each pop-up state starts with a count of 1 tick; the last hands over to appearing.
  item->timer = item->state == kItemPopLast ? 0 : 1;
  item->state = std::uint8_t(item->state == kItemPopLast ? kItemAppearing : item->state + 1);
}

void Burn(BtlItem* item) {
  if (item->timer < 0) {
    item->timer = std::int16_t(item->timer + 2 > 0 ? 0 : item->timer + 2);
    if (item->timer == 0) MakeModel(item, kItemTemplateBurn);
    return;
  }
  if (item->timer == 0) {
    item->timer = kBurnTicks;
    item->state = kItemBurnt;
  } else {
    item->timer = Down(item->timer);
  }
  FieldMapSetCurLayer(item->col, item->row, 0);
}

// The landing cell's slot that catches the item, -1 none: in single play only the player.
int Catcher(std::uint32_t cell) {
  if (!Versus()) return (cell & 1u) ? 0 : -1;
  for (int slot = 0; slot < kPsSlots; ++slot)
    if (cell & (1u << slot)) return slot;
  return -1;
}

void Settle(BtlItem* item, int col, int row, std::uint32_t cell) {
  item->col = std::uint8_t(col);
  item->row = std::uint8_t(row);
  item->distance = 0;
  item->speed = 0;
  item->timer = 0;
  item->steps = 0;
  item->bounces = 0;
  item->targetCol = item->targetRow = 0;
  Set(col, row, CELL_ITEM);
  PlaceAtCell(item);
  // Position and modelSlot must be right by now, as StartBurn puts the flame model on the item's
  // cell.
  if (item->pending || (cell & CELL_FIRE)) StartBurn(item, 0);
  else item->state = kItemResting;
  item->pending = 0;
  LowerThrower(item);
}

void Land(BtlItem* item) {
  const int col = Wrap(item->targetCol, Fw()), row = Wrap(item->targetRow, Fh());
  item->targetCol = std::int8_t(col);
  item->targetRow = std::int8_t(row);
  const std::uint32_t cell = Attr(col, row);
  if (const int slot = Catcher(cell); slot >= 0) {
    // The kind is read before the release, after which the element may no longer be used.
    const int kind = BtlItemKind(item);
    item->state = kItemInert;
    BtlItemRelease(item);
    if (gHooks.give) gHooks.give(slot, kind);
    return;
  }
  // Under rule 0 a skull cannot burn, so a burning cell counts as blocked and it hops on.
  const bool skullOnFire = BtlSetupGetDiseaseRule() == 0 && BtlItemKind(item) == kItemSkull && (cell & CELL_FIRE);
  if (!(cell & kLandingBlocked) && !skullOnFire) {
    Settle(item, col, row, cell);
    return;
  }
  // The blocked cell becomes the start of the next hop, since StartFlight measures its target from
  // col and row. No cell bit is set for it.
  item->col = std::uint8_t(col);
  item->row = std::uint8_t(row);
  if (item->bounces == kBouncesMax) {
    item->state = kItemVanishing;
    item->timer = 0;
    return;
  }
  // StartFlight resets the count, so it is saved around the call. Without that an item over a
  // fully blocked line would hop for ever.
  const int bounces = item->bounces;
  StartFlight(item, item->dir, 1);
  item->bounces = std::uint8_t(bounces + 1);
}

void Fly(BtlItem* item) {
  if (item->timer >= item->steps) {
    Land(item);
    return;
  }
  const BtlItemPoint p = BtlItemFlightPoint(item->col * kCellUnits + kCellUnits / 2, item->row * kCellUnits + kCellUnits / 2,
                                           item->targetCol * kCellUnits + kCellUnits / 2,
                                           item->targetRow * kCellUnits + kCellUnits / 2, item->speed, item->timer);
  PlaceInFlight(item, p);
  item->timer = std::int16_t(item->timer + 2);
  // A flight of one cell has 8 steps, so the code below runs with the timer at 6 and at 8, the
  // last two frames in the air.
  if (item->steps - item->timer >= 3) return;
  // The last step: under rule 1 a landing cell that burns now burns the item when it lands.
  const std::uint32_t cell = Attr(Wrap(item->targetCol, Fw()), Wrap(item->targetRow, Fh()));
  if (BtlSetupGetDiseaseRule() == 1 && BtlItemKind(item) != kItemSkull && (cell & CELL_FIRE))
    item->pending = kPendingBurnOnLanding;
}

// Fades out an item that found no place or was stopped in flight. It holds no cell bit, so it is
// released directly and not through Remove.
void Vanish(BtlItem* item) {
  if (item->timer < kVanishTicks) {
    item->timer = std::int16_t(item->timer + 2);
    return;
  }
  item->state = kItemInert;
  BtlItemRelease(item);
}

// Serves both the open and the leaving state: a freeze value of 2 marks the door as leaving, 3
// closes it for good, and until then it pulses each frame. Versus battles leave it alone.
void DoorOpen(BtlItem* item) {
  if (Versus()) return;
  if (BtlGetFreeze() == 3) {
    BtlDrawDoorClear();
    BtlDropModel(gClosing);
    gClosing = CopyTemplate(kItemTemplateClosing);
    PlaceOnCell(gClosing, item, 0.0f);
    BtlPlaySe(kSeDoorClose);
    item->timer = kDoorClosingTicks;
    item->state = kDoorClosing;
    return;
  }
  if (BtlGetFreeze() == 2) item->state = kDoorLeaving;
  BtlDrawDoorPulse();
}

void DoorHit(BtlItem* item) {
  if (item->timer < 0) {
    // Clamped at 0 so that an odd delay such as -1 still meets the test for zero below.
    item->timer = std::int16_t(item->timer + 2 > 0 ? 0 : item->timer + 2);
    // The red light comes on when the blast actually reaches the door, and its glow goes.
    if (item->timer == 0) {
      item->timer = kDoorHitTicks;
      BtlDrawDoorRed(gModels[item->modelSlot]);
      BtlDrawDoorClear();
    }
    return;
  }
  item->timer = Down(item->timer);
  if (item->timer != 0) return;
  item->state = kDoorReleasing;
  // The message appears only if at least one enemy could come; the door goes through its release
  // time either way.
  if (FirstFreeSlot() > 0) Message(kMsgDoorEnemies, item);
  item->timer = kDoorReleaseTicks;
}

void DoorRelease(BtlItem* item) {
  if (item->timer <= 0) return;
  item->timer = Down(item->timer);
  // The timer has already dropped from 100, so the tries fall at 80, 60, 40, 20 and 0: five at
  // most, ten frames apart. A try without a free slot is lost, and the sound can only come with
  // the first.
  if (item->timer % 20 == 0) {
    const int slot = FirstFreeSlot();
    if (slot > 0 && gHooks.spawnAt && gHooks.spawnAt(slot, item->col, item->row) == 0 && item->timer == 80)
      BtlPlaySe(kSeDoorEnemy);
  }
  if (item->timer == 0) {
    BtlDrawDoorUnlit(gModels[item->modelSlot]);
    item->state = kDoorClosed;
  }
}

// Moves one element on by a frame. The handlers may release it, so nothing here may touch the
// element after the switch.
int Update(void* element) {
  auto* item = static_cast<BtlItem*>(element);
  switch (item->state) {
    case kItemAppearing: Appear(item); break;
    case kItemBurning: Burn(item); break;
    case kItemBurnt:
      Clear(item->col, item->row, CELL_ITEM);
      BtlItemRelease(item);
      break;
    case kItemFlying: Fly(item); break;
    case kItemVanishing: Vanish(item); break;
    case kDoorClosed:
      if (!Versus() && BtlGetFreeze() == 1) {
        item->state = kDoorOpen;
        BtlDrawDoorOpen(item->col, item->row);
        BtlPlaySe(kSeDoorOpen);
      }
      break;
    case kDoorOpen:
    case kDoorLeaving: DoorOpen(item); break;
    // The count stops at 0 and the door stays in this state; it is not released from here.
    case kDoorClosing: item->timer = Down(item->timer); break;
    case kDoorHit: DoorHit(item); break;
    case kDoorReleasing: DoorRelease(item); break;
    default:
      if (item->state >= kItemPopFirst && item->state <= kItemPopLast) PopUp(item);
      break;
  }
  return 0;
}

}  // namespace

int BtlItemKind(const BtlItem* item) { return item ? int((item->head.flags >> 1) & 0x7f) : -1; }

void BtlItemCreatePool() {
  if (!gPool) gPool = ObjPoolCreate(kItemCapacity, sizeof(BtlItem), ObjPoolHeadOps(InitItem));
}

ObjPool* BtlItemGetPool() { return gPool; }

// Null for a null item, a slot out of range or a template that failed to load.
v3dModel* BtlItemModelOf(const BtlItem* item) {
  return item && item->modelSlot >= 0 && item->modelSlot < kItemCapacity ? gModels[item->modelSlot] : nullptr;
}

const char* BtlItemModelFile(int n) { return n >= 0 && n < kItemTemplates ? kModelFiles[n] : ""; }
const char* BtlItemMotionFile(int n) {
  return n == kItemTemplateClosing ? "wap02.qms.qmm" : n >= 0 && n <= kItemDoor ? kBoxMotion : "";
}

// Goes on after a failed file, so the other kinds still get their models; -1 reports that at least
// one is missing.
int BtlItemLoadModels() {
  vlibSetDataDir(kItemDir);
  int result = 0;
  for (int n = 0; n < kItemTemplates; ++n) {
    const std::string motion = BtlItemMotionFile(n);
    gTemplates[n] = BtlLoadModel(kModelFiles[n], motion.empty() ? std::vector<std::string>{} : std::vector{motion});
    if (!gTemplates[n]) result = -1;
  }
  return result;
}

void BtlItemDeletePool() {
  for (int i = 0; i < kItemCapacity; ++i) DropModel(i);
  BtlDropModel(gClosing);
  BtlDrawDoorClear();
  for (v3dModel*& t : gTemplates) {
    if (t) vlibObjectRelease(t);
    t = nullptr;
  }
  ObjPoolDelete(gPool);
  gPool = nullptr;
}

// Finds the item, or with `door` the door, on a cell. The cell bit is tested first, so most empty
// cells cost no search.
BtlItem* BtlItemAt(int col, int row, bool door) {
  if (!gPool || !(Attr(col, row) & (door ? CELL_DOOR : CELL_ITEM))) return nullptr;
  // The index stored for the cell is only a hint: it counts only if that element is in use, on
  // this very cell and of the wanted sort. Otherwise the pool is searched.
  auto* hinted = static_cast<BtlItem*>(gPool->GetItem(FieldMapGetIndex(unsigned(col), unsigned(row))));
  if (hinted && (hinted->head.flags & 1u) && hinted->col == col && hinted->row == row && IsDoor(hinted) == door)
    return hinted;
  for (void* e = gPool->First(); e; e = gPool->Next(e)) {
    auto* item = static_cast<BtlItem*>(e);
    // Items in the air still carry the cell they left, where another item may lie by now, so they
    // are passed over.
    if (item->col == col && item->row == row && item->state != kItemFlying && item->state != kItemVanishing &&
        IsDoor(item) == door)
      return item;
  }
  return nullptr;
}

void BtlItemEntry(int col, int row, int kind, int entryMode, int value) {
  if (BtlIsEntryLocked()) return;
  // A door asked for on a blocked cell moves to a random free one, and col and row change with it.
  // With no free cell it is not entered.
  if (kind == kItemDoor && (Attr(col, row) & kDoorSearchBlocked) && !FindDoorCell(&col, &row)) return;
  if (kind == kItemNetwork && !Versus()) return;
  if ((Attr(col, row) & kEntryBlocked) || kind < 0) return;
  BtlItem* item = Alloc();
  if (!item) return;
  item->col = std::uint8_t(col);
  item->row = std::uint8_t(row);
  SetKind(item, kind);
  item->value = value;
  item->modelSlot = gPool->IndexOf(item);
  Set(col, row, CellBit(item));
  MakeModel(item, kind);
  item->state = entryMode == kItemEntryAppear ? kItemAppearing : entryMode == kItemEntryPopUp ? kItemPopFirst : kItemInert;
}

// Creates an item already in flight from the given cell, where no cell bit is set. Kinds above the
// skull cannot be thrown.
void BtlItemThrow(int col, int row, int kind, int dir, int thrower) {
  if (BtlIsEntryLocked() || kind > kItemSkull) return;
  BtlItem* item = Alloc();
  if (!item) return;
  item->col = std::uint8_t(col);
  item->row = std::uint8_t(row);
  SetKind(item, kind);
  item->thrower = std::int8_t(thrower);
  item->modelSlot = gPool->IndexOf(item);
  MakeModel(item, kind);
  StartFlight(item, dir, RandRange(1, 5));
  // Raised only now that an element exists to lower it again when it settles or is released.
  if (thrower >= 0) BtlPsSetItemFlying(thrower, 1);
}

void BtlItemTake(int col, int row) {
  BtlItem* item = BtlItemAt(col, row, false);
  if (!item) return;
  // Taking only removes the item; its effect on the character is up to the caller. A door is not
  // found here.
  if (item->state == kItemResting) Remove(item);
  else if (item->state == kItemAppearing && !item->pending) item->pending = kPendingTake;
}

void BtlItemFire(int col, int row, int burnOwner, int delay) {
  BtlItem* item = BtlItemAt(col, row, false);
  if (!item) item = BtlItemAt(col, row, true);
  if (!item) return;
  switch (item->state) {
    case kItemResting:
      StartBurn(item, delay);
      item->burnOwner = std::int8_t(burnOwner);
      break;
    case kDoorClosed:
    case kDoorOpen:
      item->state = kDoorHit;
      // The count has to start below zero, because DoorHit turns the door red when it reaches 0. A
      // delay of 0 therefore becomes -1 and takes effect on the next update.
      item->timer = std::int16_t(delay < 0 ? delay : -1);
      break;
    case kItemAppearing:
      // The first event during the appearance wins; later ones are dropped.
      if (item->pending) break;
      item->burnOwner = std::int8_t(burnOwner);
      item->pending = kPendingBurn;
      break;
    default: break;
  }
}

void BtlItemBlast(int col, int row, int burnOwner, int delay, int away) {
  if (BtlSetupGetDiseaseRule() == 0 && BtlItemGetKind(col, row) == kItemSkull) BtlItemJump(col, row, away);
  else BtlItemFire(col, row, burnOwner, delay);
}

void BtlItemRunOver(int col, int row) {
  if (BtlSetupGetDiseaseRule() == 0 && BtlItemGetKind(col, row) == kItemSkull) BtlItemJump(col, row, RandRange(0, 3));
  else BtlItemFireAt(col, row);
}

void BtlItemJump(int col, int row, int dir) {
  if (BtlIsEntryLocked()) return;
  BtlItem* item = BtlItemAt(col, row, false);
  if (!item) return;
  if (item->state == kItemResting) {
    // The bit goes before take-off, while the item still holds the cell it rests on; the flight
    // itself marks none.
    Clear(col, row, CELL_ITEM);
    StartFlight(item, dir, RandRange(1, 5));
  } else if (item->state == kItemAppearing && !item->pending) {
    // Packs the direction into the code: direction 2 is stored as 10, and Appear subtracts 8
    // again.
    item->pending = std::uint8_t(kPendingJump + (dir & 3));
  }
}

// Despite its name this starts no burn: the item is gone at once, without a flame.
void BtlItemFireAt(int col, int row) {
  if (BtlItem* item = BtlItemAt(col, row, false)) Remove(item);
}

void BtlItemRemoveAt(int col, int row) {
  for (const bool door : {false, true}) {
    if (!(Attr(col, row) & (door ? CELL_DOOR : CELL_ITEM))) continue;
    BtlItem* item = BtlItemAt(col, row, door);
    if (item) Remove(item);
    else Clear(col, row, door ? CELL_DOOR : CELL_ITEM);
  }
}

int BtlItemGetKind(int col, int row) {
  const BtlItem* item = BtlItemAt(col, row, false);
  return BtlItemKind(item ? item : BtlItemAt(col, row, true));
}

int BtlItemGetPhase(int col, int row) {
  const BtlItem* item = BtlItemAt(col, row, false);
  if (!item) item = BtlItemAt(col, row, true);
  if (!item) return -1;
  const int s = item->state;
  if (s == kItemResting) return kItemPhaseResting;
  if (s >= kItemPopFirst && s <= kItemPopLast) return kItemPhasePopUp;
  // The upper bound leaves out state 13: a burnt-out item waiting for its release has no phase and
  // gives -1.
  if (s >= kItemBurning && s <= 12) return kItemPhaseBurning;
  if (s == kItemFlying) return kItemPhaseFlying;
  if (s == kDoorClosed) return kItemPhaseDoorClosed;
  return s == kDoorOpen ? kItemPhaseDoorOpen : -1;
}

int BtlItemGetValue(int col, int row) {
  const BtlItem* item = BtlItemAt(col, row, false);
  return item ? item->value : -1;
}

int BtlItemGetBurnOwner(int col, int row) {
  const BtlItem* item = BtlItemAt(col, row, false);
  return item ? item->burnOwner : -1;
}

// Items in flight vanish where they are instead of landing; those on the ground stay.
void BtlItemStopAll() {
  for (void* e = gPool ? gPool->First() : nullptr; e; e = gPool->Next(e)) {
    auto* item = static_cast<BtlItem*>(e);
    if (item->state == kItemFlying) {
      item->state = kItemVanishing;
      item->timer = 0;
    }
  }
}

void BtlItemUpdateAll() {
  if (gPool) gPool->ForEach(Update);
}

void BtlItemRelease(BtlItem* item) {
  if (!item || !gPool) return;
  // A burnt-out item (state 13) still marks its cell as burning: its danger goes with it too.
  if (item->state >= kItemBurning && item->state <= kItemBurnt) FieldMapSetCurLayer(item->col, item->row, kDangerNone);
  // Covers the ways a flight ends without settling, a catch or vanishing, so the thrower's flag
  // does not stay up.
  LowerThrower(item);
  DropModel(item->modelSlot);
  gPool->Release(item);
}

// Gives the wrapped position and height of a flight at a step. The longer axis moves by `speed` a
// step and sets the step count, the other shares its distance evenly over those steps.
BtlItemPoint BtlItemFlightPoint(int x0, int y0, int x1, int y1, int speed, int step) {
  const int spanX = Fw() * kCellUnits, spanY = Fh() * kCellUnits;
  const int dx = x1 - x0, dy = y1 - y0;
  const BtlItemPoint end{Wrap(x1, spanX), Wrap(y1, spanY), 0};
  if (speed == 0 || (dx == 0 && dy == 0)) return end;
  const bool alongX = std::abs(dx) >= std::abs(dy);
  const int longer = alongX ? dx : dy, other = alongX ? dy : dx;
  const int steps = std::abs(longer) / speed;
  if (steps == 0 || step >= steps) return end;
  const int along = (longer < 0 ? -speed : speed) * step, across = other / steps * step;
  int h = 0;
  // A single step would make half 0 and divide by it, so such a flight stays flat.
  if (steps > 1) {
    const int half = steps / 2, rise = kFlightPeak / half;
    // Rises in a straight line to the middle and falls the same way. Two cells give 16 steps, half
    // 8 and rise 384: height 3072 at step 8 and 384 * (16 - 12) = 1536 at step 12.
    h = step <= half ? rise * step : std::max(0, rise * (2 * half - step));
  }
  return {Wrap(x0 + (alongX ? along : across), spanX), Wrap(y0 + (alongX ? across : along), spanY), h};
}

// Replaces the whole set, spawnAt included, so a caller that wants to keep a hook starts from
// BtlItemGetHooks.
void BtlItemSetHooks(const BtlItemHooks* hooks) { gHooks = hooks ? *hooks : BtlItemHooks{}; }
const BtlItemHooks& BtlItemGetHooks() { return gHooks; }

void BtlItemInstall() {
  // The current hooks are read, changed and set again, so those of other battle parts survive.
  BtlLoopHooks loop = BtlGetLoopHooks();
  loop.itemUpdate = BtlItemUpdateAll;
  loop.itemStopAll = BtlItemStopAll;
  BtlSetLoopHooks(&loop);
  BtlStageSteps steps = BtlStageGetSteps();
  steps.itemInit = [](int step) {
    // Step 0 makes the pool, any other step loads the templates.
    if (step == 0) BtlItemCreatePool();
    else BtlItemLoadModels();
  };
  steps.itemTerm = BtlItemDeletePool;
  steps.itemPut = [](int col, int row, int kind) { BtlItemEntry(col, row, kind, kItemEntryAppear, 0); };
  BtlStageSetSteps(&steps);
  const BtlFireHooks fire{BtlSoftBlockFire, BtlItemBlast};
  gHooks.spawnAt = BtlCharaSpawnAt;
  BtlFireSetHooks(&fire);
}
