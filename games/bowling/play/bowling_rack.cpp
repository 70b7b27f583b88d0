// The pin rack and the grid of standing pins.
#include "games/bowling/play/bowling_rack.h"

#include <array>

#include "games/bowling/play/bowling_game.h"

// Both records are shared by the whole module. A grid cell holds 0 for an empty spot, otherwise
// the rack index of its pin plus one, so pin 0 can be told from no pin.
PinRack pinRack;
PinGrid pinGrid;

namespace {

struct Spot {
  int row, column;
};
// The spot of standard pin n + 1.
constexpr Spot kStandardSpots[kBowlingPins] = {{6, 3}, {4, 2}, {4, 4}, {2, 1}, {2, 3},
                                               {2, 5}, {0, 0}, {0, 2}, {0, 4}, {0, 6}};

// The challenge layouts by standard pin number (0 ends a list).
constexpr int kLayoutPins[kBowlingTasks][11] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {2, 4, 5, 8}, {3, 5, 6, 9}, {1, 5}, {3, 10}, {2, 7}, {2, 8}, {3, 9},
    {5, 10}, {5, 7}, {4, 9}, {6, 8}, {1, 2, 4, 10}, {1, 3, 6, 7}, {3, 7, 10}, {2, 7, 10}, {1, 6, 7},
    {1, 4, 10}, {1, 6, 7, 10}, {1, 4, 7, 10}, {4, 7, 9, 10}, {6, 7, 8, 10}, {4, 6, 7, 9, 10},
    {4, 6, 7, 8, 10}, {1, 4, 6}, {1, 8, 10}, {1, 7, 9}, {1, 7, 10}, {4, 6, 7, 10}, {5, 7, 10}};

using Layout = std::array<std::uint8_t, kGridCells>;

std::array<Layout, kBowlingTasks> BuildLayouts() {
  std::array<Layout, kBowlingTasks> layouts{};
  for (int t = 0; t < kBowlingTasks; ++t)
    for (int k = 0; k < 11 && kLayoutPins[t][k] != 0; ++k) {
      // Pin numbers start at 1, the spot table at 0. The list {1, 5} gives spots {6, 3} and {2,
      // 3}, so cells 6 * 7 + 3 = 45 and 2 * 7 + 3 = 17 are set.
      const Spot s = kStandardSpots[kLayoutPins[t][k] - 1];
      layouts[std::size_t(t)][std::size_t(s.row * kGridSide + s.column)] = 1;
    }
  return layouts;
}
const std::array<Layout, kBowlingTasks> kLayouts = BuildLayouts();

PinPosition StandardPosition(int pin) {
  const Spot s = kStandardSpots[pin];
  return {{gridColumnX(s.column), kPinStandY, gridRowZ(s.row), 0}};
}

void Park(PinPosition& p) { p.v[1] = kPinParkedY; }

// The task under the menu cursor, clamped because the result indexes the layout table unchecked.
int SelectedTask() {
  const int task = bowlingPlay.scroll + bowlingPlay.cursorRow;
  return task < 0 ? 0 : task >= kBowlingTasks ? kBowlingTasks - 1 : task;
}

}  // namespace

float gridColumnX(int column) { return -45.0f + 15.0f * float(column); }
// A higher row is nearer the bowler: the head pin's spot {6, 3} lies at x 0, z 930, and row 0 at z
// 1020.
float gridRowZ(int row) { return 1020.0f - 15.0f * float(row); }

const std::uint8_t* challengeLayout(int task) { return kLayouts[std::size_t(task)].data(); }

void setPinTable() {
  for (int i = 0; i < kBowlingPins; ++i) {
    pinRack.rest[i] = pinRack.position[i] = StandardPosition(i);
    // All ten pins are parked first, so those the layout does not use stay out of play.
    Park(pinRack.rest[i]);
    Park(pinRack.position[i]);
    bowlingHost().PinMotion(i, kPinMotionStanding, 0.0f);
  }
  const std::uint8_t* layout = challengeLayout(SelectedTask());
  int j = 0;
  for (int row = kGridSide - 1; row >= 0; --row)
    for (int column = 0; column < kGridSide; ++column) {
      const int cell = row * kGridSide + column;
      pinGrid.cell[cell] = 0;
      if (layout[cell] == 0) continue;
      if (j >= kBowlingPins) {
        // More pins than models: the extra spot stays empty rather than writing past the rack.
        bowlingTrace("PROGRAM ERROR\n");
        continue;
      }
      for (PinPosition* p : {&pinRack.rest[j], &pinRack.position[j]}) {
        p->v[0] = gridColumnX(column), p->v[1] = kPinStandY, p->v[2] = gridRowZ(row);
      }
      // The cell gets the model's number in scan order, front row first, not the standard pin
      // number: in the layout {1, 5}, pin 5 is stored as 2.
      pinGrid.cell[cell] = ++j;
    }
  pinRack.count = j;
  for (int i = 0; i < j; ++i) pinRack.down[i] = 0;
}

void resetRack() {
  for (std::int32_t& c : pinGrid.cell) c = 0;
  for (int i = 0; i < kBowlingPins; ++i)
    pinGrid.cell[kStandardSpots[i].row * kGridSide + kStandardSpots[i].column] = i + 1;
  // Positions are copied from rest, so rest and count must be filled before this runs.
  for (int i = 0; i < pinRack.count; ++i) {
    pinRack.position[i] = pinRack.rest[i];
    pinRack.down[i] = 0;
    bowlingHost().PinMotion(i, kPinMotionStanding, 0.0f);
  }
}

void rackStandard() {
  pinRack.count = kBowlingPins;
  for (int i = 0; i < kBowlingPins; ++i) {
    pinRack.rest[i] = StandardPosition(i);
    pinRack.down[i] = 0;
  }
  resetRack();
}

void prepareRoll() {
  BowlingPlay& g = bowlingPlay;
  g.released = g.gutter = g.throwCounter = 0;
  g.result = kResultNone;
  // This depends on countKnockedPins having emptied the cells of fallen pins. A fresh rack also
  // clears the down flags, so the loop below then parks nothing.
  if (countStandingPins() == 0) resetRack();
  for (int i = 0; i < pinRack.count; ++i)
    if (pinRack.down[i] == 1) {
      pinRack.position[i] = pinRack.rest[i];
      Park(pinRack.position[i]);
      pinRack.down[i] = 0;
    }
  // Copied last, so the snapshot shows the pins this roll starts with.
  for (int c = 0; c < kGridCells; ++c) pinGrid.snapshot[c] = pinGrid.cell[c];
}

int countStandingPins() {
  int n = 0;
  for (std::int32_t c : pinGrid.cell) n += c != 0 ? 1 : 0;
  return n;
}

// Counting also empties the cells, so a second call for the same fallen pins returns 0.
int countKnockedPins() {
  int n = 0;
  for (int i = 0; i < pinRack.count; ++i)
    if (pinRack.down[i] == 1) n += clearPinCell(i + 1);
  return n;
}

// The pin number must be 1 or more, since 0 would match an empty cell and count as a pin.
int clearPinCell(int pin) {
  for (std::int32_t& c : pinGrid.cell)
    if (c == pin) {
      c = 0;
      return 1;
    }
  return 0;
}
