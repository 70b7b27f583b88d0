// Bombs: sprite objects of kind 11 set on a cell by a character, burning their fuse, kicked into a
// slide, lifted, charged, thrown or punched into a flight, set off by a blast, and exploding by
// handing their cell, power and type to the blasts. Each frame a bomb also publishes in the
// current danger layer when and where it will burn, for the computer players.
#pragma once

#include <cstdint>

struct SprObj;

// Bomb actions (the sprite object's action byte).
constexpr int kBombLying = 0;
constexpr int kBombLifted = 1;
constexpr int kBombCharging = 2;
constexpr int kBombFlying = 6;
constexpr int kBombSliding = 14;
constexpr int kBombExploding = 16;
constexpr int kBombIgnited = 17;
constexpr int kBombVanishing = 19;
constexpr int kBombFrozen = 25;
constexpr int kBombFalling = 35;
constexpr int kBombFading = 36;

// Bomb types the set-up treats apart.
constexpr int kBombNormal = 0;
constexpr int kBombArea = 1;
constexpr int kBombBouncing = 2;
constexpr int kBombPiercing = 3;
constexpr int kBombSteered = 4;
constexpr int kBombHeavy = 5;
constexpr int kBombSuperArea = 9;
constexpr int kBombQuiet = 10;
constexpr int kBombBlocking = 11;
constexpr int kBombLongBurn = 12;
constexpr int kBombOneWay = 13;

constexpr int kBombFuseTicks = 150;     // 75 frames
constexpr int kBombModelSlots = 31;
constexpr int kBombSparkSlots = 20;
constexpr int kBombBounceMax = 42;
constexpr int kBombFlagSteered = 2;
constexpr int kBombFlagWeak = 8;
constexpr std::uint16_t kBombCmdRemove = 0x1000;
constexpr std::uint16_t kBombCmdStop = 0x2000;

// The owner's bomb on a cell; null, changing nothing, when refused.
SprObj* BtlBombSet(SprObj* owner, int type, int power, int col, int row);
int BtlBombUpdate(void* obj);
SprObj* BtlBombGetAt(int col, int row);
void BtlBombIgnite(SprObj* bomb);
void BtlBombCrush(SprObj* bomb);
void BtlBombKick(SprObj* bomb, SprObj* kicker, int dir, int withMessage);
// Every bomb the character kicked that is still sliding at its own speed stops at its next centre;
// the variants only those in a column or row.
void BtlBombStopKicked(const SprObj* chara);
void BtlBombStopKickedInCol(const SprObj* chara, int col);
void BtlBombStopKickedInRow(const SprObj* chara, int row);
int BtlBombLift(SprObj* bomb, SprObj* chara);
int BtlBombGrab(SprObj* bomb, SprObj* chara);
void BtlBombThrow(SprObj* bomb, int dir, int mode);
void BtlBombToss(SprObj* bomb, int dir);
int BtlBombPunch(SprObj* bomb, int dir, int distance);
void BtlBombRearm(SprObj* bomb, const SprObj* source, int type);
int BtlBombFuseLeft(const SprObj* bomb);  // ticks; 250 for null
int BtlBombIsSteered(const SprObj* bomb);
void BtlBombStopAll();
void BtlBombAllKill();
void BtlBombDiscard(SprObj* obj);
void BtlBombRemove(SprObj* bomb);
// Whether a flying bomb may come to rest on the cell.
int BtlBombCanLand(int col, int row);
// The cell where the bomb will lie when its fuse runs out, as it publishes it.
void BtlBombDangerAhead(const SprObj* bomb, int* col, int* row);

// Installs the bombs, blasts and soft blocks into the battle: the object step, the frame's blast
// and block updates, the stop and removal at the battle end, the judge's waits, the walk's kicks
// and burns, and the pools and block placement of the stage set-up.
void BtlBombInstall();
