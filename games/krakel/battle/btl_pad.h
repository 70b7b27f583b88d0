// The battle pad word: one 14-bit word per player slot and frame that drives a character whoever
// controls it (the local pad, a remote player's copy in network versus, or a computer player), and
// how diseases bend it before the character control reads it.
#pragma once

#include <cstdint>

#include "engine/net/vnet.h"
#include "engine/system/vlibpad.h"

struct SprObj;

constexpr std::uint16_t BPAD_DOWN = 0x1;
constexpr std::uint16_t BPAD_LEFT = 0x2;
constexpr std::uint16_t BPAD_UP = 0x4;
constexpr std::uint16_t BPAD_RIGHT = 0x8;
constexpr std::uint16_t BPAD_A = 0x10;        // set bomb, lift, throw
constexpr std::uint16_t BPAD_B = 0x20;        // skill
constexpr std::uint16_t BPAD_L = 0x40;        // super bomb
constexpr std::uint16_t BPAD_R = 0x80;
constexpr std::uint16_t BPAD_START = 0x100;
constexpr std::uint16_t BPAD_SELECT = 0x200;
constexpr std::uint16_t BPAD_TRIANGLE = 0x400;
constexpr std::uint16_t BPAD_SQUARE = 0x800;
constexpr std::uint16_t BPAD_X1 = 0x1000;
constexpr std::uint16_t BPAD_X2 = 0x2000;
constexpr std::uint16_t BPAD_DIRS = BPAD_DOWN | BPAD_LEFT | BPAD_UP | BPAD_RIGHT;

constexpr int kBtlNetPlayers = 5;  // network versus slots 0..4
constexpr int kBtlRepeatFrom = 25;  // a held A or L acts again once its hold count passes 24

// The pad records of the network players, filled by the lock-step each frame; only the held word
// is read here.
extern vnetMemberRecord BtlNetPads[kBtlNetPlayers];

// The platform pad word remapped to battle bits.
std::uint16_t BtlPadRemap(std::uint32_t platform);
// The held buttons of a slot: in network versus its network record (0 above slot 4), else the
// local pad (0 when the read fails).
std::uint16_t BtlPadRead(int slot);
// The local pad's newly pressed buttons, without triangle, square, X1 and X2.
std::uint16_t BtlPadGetLocal();
// Fills every slot's pad word for this frame: slots 0..10, or 0..lastNetSlot in network versus;
// humans read the pad, computer players answer through their hook, other slots get 0.
void BtlGatherPads(int lastNetSlot);

// The character control's reading of a slot's word (diseases 7 and 6), stored as the object's
// command unless that holds BPAD_X1; answers the word.
std::uint16_t BtlPadFilter(int slot, SprObj* obj);
// After the action: the A, B and L hold counters follow the word.
void BtlPadCountHolds(int slot, std::uint16_t word);
// Whether a held button with this hold count acts this frame: the first frame, then every frame
// from the 26th.
bool BtlPadRepeats(std::uint16_t word, std::uint16_t button, int hold);

// What lies at the point (x + dx, y + dy), 1/4096 cell, the field wrapping at its edges: 0 free,
// 1 wall, 3 a bomb still near the point, 5 a soft block, -1 a step down from a ledge.
int BtlHitTest(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy);
// The same with the pass rules of the object's character.
int SprObjHitTest(const SprObj* obj, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy);
