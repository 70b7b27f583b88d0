// Items on the field: the power-ups, the skull and the exit door lying on cells. They come up when
// their soft block burns away or a character drops them, fly when thrown or knocked (wrapping at
// the field's edges and bouncing on over blocked cells), burn in blasts and are taken by the
// character that walks onto them. The door opens when the stage is cleared and, bombed before,
// turns red and lets extra enemies out. Timers count half frames (2 per frame).
#pragma once

#include <cstdint>

#include "games/krakel/battle/obj_pool.h"

constexpr int kItemCapacity = 30;
constexpr int kItemSkull = 9;
constexpr int kItemNetwork = 10;
constexpr int kItemCustomPart = 11;

// Item states.
constexpr int kItemInert = 0;
constexpr int kItemAppearing = 1;
constexpr int kItemResting = 2;
constexpr int kItemPopFirst = 3;
constexpr int kItemPopLast = 7;
constexpr int kItemBurning = 8;
constexpr int kItemBurnt = 13;
constexpr int kItemFlying = 14;
constexpr int kItemVanishing = 15;
constexpr int kDoorClosed = 17;
constexpr int kDoorOpen = 18;
constexpr int kDoorLeaving = 19;
constexpr int kDoorClosing = 20;
constexpr int kDoorHit = 21;
constexpr int kDoorReleasing = 22;

// Entry modes.
constexpr int kItemEntryAppear = 0;
constexpr int kItemEntryPopUp = 1;

// What BtlItemGetPhase answers.
constexpr int kItemPhaseResting = 0;
constexpr int kItemPhasePopUp = 1;
constexpr int kItemPhaseBurning = 2;
constexpr int kItemPhaseFlying = 3;
constexpr int kItemPhaseDoorClosed = 4;
constexpr int kItemPhaseDoorOpen = 5;

struct BtlItem {
  ObjHead head;             // flags: bit 0 in use, bits 1..7 the kind
  std::uint8_t state;
  std::uint8_t col, row;    // the cell it lies on or took off from
  std::int16_t timer;       // ticks
  std::uint8_t distance;    // cells to the landing cell (1..5)
  std::uint8_t dir;         // flight direction 0..3
  std::int16_t speed;       // 1/4096 cell per flight step
  std::int8_t targetCol, targetRow;  // the landing cell, unwrapped until it lands
  std::uint16_t steps;      // ticks of the flight
  std::uint8_t pending;     // 0, 1 taken / burn on landing, 2 burn, 8 + d jump towards d
  std::uint8_t bounces;     // cells added because the landing cell was blocked
  std::int8_t burnOwner;    // the slot blamed for what the burning item hits
  std::int8_t thrower;      // slot whose item-in-flight flag it raises, -1 none
  std::int32_t modelSlot;   // pool index
  std::int32_t value;       // the custom part number of kind 11
};

int BtlItemKind(const BtlItem* item);

void BtlItemCreatePool();
void BtlItemDeletePool();
// entryMode: 0 appear in place, 1 pop up first (dropped), any other inert.
void BtlItemEntry(int col, int row, int kind, int entryMode, int value);
// Launches a kind 0..9 from the cell towards a random distance of 1..5 cells; thrower -1 none.
void BtlItemThrow(int col, int row, int kind, int dir, int thrower);
void BtlItemTake(int col, int row);
// A blast reaches the item or door of the cell. delay: ticks, negative for a later arrival.
void BtlItemFire(int col, int row, int burnOwner, int delay);
// What a blast does: under disease rule 0 a skull is knocked away from it, anything else burns.
void BtlItemBlast(int col, int row, int burnOwner, int delay, int away);
// A moving bomb runs over the cell: the item is destroyed, a skull under rule 0 knocked away.
void BtlItemRunOver(int col, int row);
void BtlItemJump(int col, int row, int dir);
void BtlItemFireAt(int col, int row);
void BtlItemRemoveAt(int col, int row);
int BtlItemGetKind(int col, int row);
int BtlItemGetPhase(int col, int row);
int BtlItemGetValue(int col, int row);
int BtlItemGetBurnOwner(int col, int row);
void BtlItemStopAll();
void BtlItemUpdateAll();
void BtlItemRelease(BtlItem* item);
// The live items; null before the pool is created.
ObjPool* BtlItemGetPool();
// The item (door: true for the door) of a cell; null when none.
BtlItem* BtlItemAt(int col, int row, bool door);

// A flight's point at step `step` between two cell centres (1/4096 cell), wrapped into the
// field; h is the height above the ground (1/4096 cell).
struct BtlItemPoint {
  int x, y, h;
};
BtlItemPoint BtlItemFlightPoint(int x0, int y0, int x1, int y1, int speed, int step);

// What taking an item does to a character, and the extra enemies of a bombed door: the player
// actions and the stage install them.
struct BtlItemHooks {
  void (*give)(int slot, int kind);    // a flying item caught by the character of the slot
  int (*spawnAt)(int slot, int col, int row);  // an extra enemy in the slot at the door; 0 ok
  void (*message)(int id, int col, int row);
};
void BtlItemSetHooks(const BtlItemHooks* hooks);  // null empties every one
const BtlItemHooks& BtlItemGetHooks();

// The model templates: one per kind 0..11, the door, the door's closing effect and the burn.
constexpr int kItemTemplateClosing = 13;
constexpr int kItemTemplateBurn = 14;
constexpr int kItemTemplates = 15;
// File names below the item directory (datasrc/item/) of template n and its motion.
const char* BtlItemModelFile(int n);
const char* BtlItemMotionFile(int n);
// Loads the templates; 0, or -1 when one is missing (the items are then drawn without it).
int BtlItemLoadModels();

namespace vlib::graphics {
class v3dModel;
}
// The model the item is drawn with; null when none.
vlib::graphics::v3dModel* BtlItemModelOf(const BtlItem* item);

// Wires the items into the stage set-up, the blasts and the battle loop.
void BtlItemInstall();
