// The four directions every walk, spread and flight steps by: 0 down (row + 1), 1 left,
// 2 up, 3 right; -1 is no direction.
#pragma once

struct BtlDirStep {
  int col, row;  // cells
};

constexpr BtlDirStep kBtlDirSteps[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
constexpr int kBtlDirNone = -1;
constexpr int kBtlDirDown = 0;
constexpr int kBtlDirUp = 2;

// Position units per cell: a position shifted right by 12 is its cell.
constexpr int kCellUnits = 4096;
constexpr int kCellShift = 12;
