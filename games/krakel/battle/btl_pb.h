// The time-up pressure blocks: when a timed battle nears its limit, blocks fall one cell after
// another along a spiral, row or column path, crush what lies on the cell and fill it.
#pragma once

#include <cstdint>

constexpr int kPbFalls = 8;        // blocks falling at once
constexpr int kPbModels = 80;      // block model slots
constexpr int kPbLandTimer = 48;   // fallTimer of a landing block (2 a frame: 24 frames)

// Path patterns.
constexpr int kPbSpiral = 0;
constexpr int kPbRows = 1;
constexpr int kPbColumns = 2;
constexpr int kPbRandomSpiral = 3;

struct BtlPbFall {
  std::uint8_t col, row;     // cells
  std::uint8_t fallTimer;    // 0..48, 2 a frame
  std::uint8_t noFill;       // 1: the landed block crushes but leaves the cell open
  std::int16_t active;       // -1 free, 0 falling
  std::int32_t modelSlot;    // 0..79
};

struct BtlPbCtrl {
  std::int16_t state;        // 0 idle or done, 1 running
  std::uint16_t tick;        // timer units (2 a frame); a block can start when 0
  std::uint16_t interval;    // timer units between two new blocks
  bool paced;                // the interval was derived from the time left
  std::uint8_t pattern;      // 0..3
  bool finished;             // no new block starts
  std::uint8_t col, row;     // cursor cell: where the next block falls
  std::uint8_t startCol, startRow;  // cell where the ring began (spiral) or the start corner
  std::uint8_t cornerCol;    // 0 right, 1 left
  std::uint8_t cornerRow;    // 1 bottom, 2 top
  std::uint8_t ring;         // spiral ring, or rows / columns begun by the sweeps
  std::uint8_t dir;          // 0 column + 1, 1 row + 1, 2 column - 1, 3 row - 1
  std::int32_t placedCol[kPbModels], placedRow[kPbModels];  // cell of each live model; -1 free
  BtlPbFall falls[kPbFalls];
};

void BtlPbCreate();
void BtlPbDelete();
// pattern 0..7; timeLeft: battle clock units (2 a frame) before the limit.
void BtlPbStart(int pattern, int paced, int timeLeft);
void BtlPbStop();
void BtlPbDrive();
int BtlPbCountActive();
// The record, null before BtlPbCreate; the ring models shown (0..2).
const BtlPbCtrl* BtlPbGet();
int BtlPbRingModels();

// Wires the drive into the stage set-up and the battle loop.
void BtlPbInstall();
