// Where the pins stand: the standard rack, the 30 challenge layouts, the 7 by 7 grid of rack spots
// that tells which pins still stand, and the rebuilding of a rack between rolls.
#pragma once

#include <cstdint>

constexpr float kPinStandY = -15.0f;      // lane units
constexpr float kPinParkedY = -10000.0f;  // out of sight and out of every collision's reach

// The spot's lane x and z of a grid column and row.
float gridColumnX(int column);
float gridRowZ(int row);
// The challenge layout of a task: non-zero where a pin stands.
const std::uint8_t* challengeLayout(int task);

void setPinTable();
void resetRack();
// The normal game's rack at the start of a player's frame: the standard ten.
void rackStandard();
void prepareRoll();
int countStandingPins();
int countKnockedPins();
int clearPinCell(int pin);
