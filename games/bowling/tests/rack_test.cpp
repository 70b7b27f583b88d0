// The pin rack: challenge layouts, the grid of standing pins and the rebuild between rolls.
#include "games/bowling/play/bowling_rack.h"
#include "games/bowling/tests/bowling_fixture.h"

namespace {

// Checks how pins are laid out, counted and rebuilt between rolls. SelectTask lays out a challenge
// and rackStandard the full ten; both fill pinRack, which has a position and down flag per pin,
// and pinGrid, which has the pin number on each spot. The tests fell pins by setting down flags,
// countKnockedPins tallies them, and prepareRoll then sweeps or racks again and refreshes the grid
// snapshot.
class Rack : public BowlingTest {
 protected:
  // The task is scroll + cursorRow, with scroll stopping at 21: task 25 becomes scroll 21 and row
  // 4.
  void SelectTask(int task) {
    bowlingPlay.scroll = task > 21 ? 21 : task;
    bowlingPlay.cursorRow = task - bowlingPlay.scroll;
    setPinTable();
  }
  // Row 0 is the farthest from the bowler. Spots are 15 units apart, x = (column - 3) * 15 and z =
  // 930 + (6 - row) * 15, so row 4, column 4 lies at x 15, z 960.
  int Cell(int row, int column) const { return pinGrid.cell[row * kGridSide + column]; }
  static int Snapshot() {
    int n = 0;
    for (std::int32_t c : pinGrid.snapshot) n += c != 0 ? 1 : 0;
    return n;
  }
};

TEST_F(Rack, TaskFourStandsPinsThreeAndTenAndParksTheRest) {
  SelectTask(4);
  EXPECT_EQ(pinRack.count, 2);
  // Pins are renumbered within a layout, so the standard pins 3 and 10 become 1 and 2.
  EXPECT_EQ(Cell(4, 4), 1);  // standard pin 3
  EXPECT_EQ(Cell(0, 6), 2);  // standard pin 10
  EXPECT_EQ(countStandingPins(), 2);
  EXPECT_FLOAT_EQ(pinRack.position[0].v[0], 15.0f);
  EXPECT_FLOAT_EQ(pinRack.position[0].v[2], 960.0f);
  EXPECT_FLOAT_EQ(pinRack.position[0].v[1], kPinStandY);
  EXPECT_FLOAT_EQ(pinRack.position[1].v[0], 45.0f);
  EXPECT_FLOAT_EQ(pinRack.position[1].v[2], 1020.0f);
  for (int i = 2; i < kBowlingPins; ++i) {
    EXPECT_FLOAT_EQ(pinRack.position[i].v[1], kPinParkedY) << i;
    EXPECT_FLOAT_EQ(pinRack.rest[i].v[1], kPinParkedY) << i;
  }
}

TEST_F(Rack, EveryLayoutHoldsItsPinsInRowOrder) {
  const int counts[kBowlingTasks] = {10, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 3, 3, 3, 3, 4, 4,
                                     4, 4, 5, 5, 3, 3, 3, 3, 4, 3};
  for (int t = 0; t < kBowlingTasks; ++t) {
    SelectTask(t);
    EXPECT_EQ(pinRack.count, counts[t]) << "task " << t;
    EXPECT_EQ(countStandingPins(), counts[t]) << "task " << t;
    // Index j stands nearer the bowler than (or level with and left of) index j + 1.
    for (int j = 0; j + 1 < pinRack.count; ++j) {
      const float* a = pinRack.position[j].v;
      const float* b = pinRack.position[j + 1].v;
      EXPECT_TRUE(a[2] < b[2] || (a[2] == b[2] && a[0] < b[0])) << "task " << t << " pin " << j;
    }
  }
}

TEST_F(Rack, TheStandardRackIsTaskZero) {
  SelectTask(0);
  // Copied by value because rackStandard overwrites the shared rack.
  const PinRack challenge = pinRack;
  rackStandard();
  for (int i = 0; i < kBowlingPins; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(pinRack.position[i].v[k], challenge.position[i].v[k]) << i;
}

TEST_F(Rack, KnockedPinsAreSweptBeforeTheSecondRoll) {
  rackStandard();
  prepareRoll();
  for (int i : {0, 2, 5, 9}) pinRack.down[i] = 1;
  EXPECT_EQ(countKnockedPins(), 4);
  EXPECT_EQ(countStandingPins(), 6);
  // Sweeping also resets the down flags, which is why the later count gives 0 and not 4 again.
  prepareRoll();
  for (int i : {0, 2, 5, 9}) {
    EXPECT_FLOAT_EQ(pinRack.position[i].v[1], kPinParkedY) << i;
    EXPECT_EQ(pinRack.down[i], 0) << i;
  }
  EXPECT_FLOAT_EQ(pinRack.position[1].v[1], kPinStandY);
  EXPECT_EQ(Snapshot(), 6);
  EXPECT_EQ(Cell(6, 3), 0);  // pin 1's spot is empty
  // Swept pins do not count again.
  EXPECT_EQ(countKnockedPins(), 0);
}

TEST_F(Rack, AnEmptyGridIsRackedAgain) {
  rackStandard();
  prepareRoll();
  for (int i = 0; i < kBowlingPins; ++i) pinRack.down[i] = 1;
  EXPECT_EQ(countKnockedPins(), 10);
  // With no pin left standing, this racks all ten instead of sweeping, which is how a strike or
  // spare in the tenth frame gets fresh pins.
  prepareRoll();
  EXPECT_EQ(countStandingPins(), 10);
  EXPECT_EQ(Snapshot(), 10);
  for (int i = 0; i < kBowlingPins; ++i) EXPECT_FLOAT_EQ(pinRack.position[i].v[1], kPinStandY) << i;
}

TEST_F(Rack, ClearingAnAbsentPinChangesNothing) {
  SelectTask(4);
  const PinGrid before = pinGrid;
  // This layout has only pins 1 and 2, so 3 is absent and 11 is beyond any rack; both must return
  // 0.
  EXPECT_EQ(clearPinCell(3), 0);
  EXPECT_EQ(clearPinCell(0 + 11), 0);
  for (int c = 0; c < kGridCells; ++c) EXPECT_EQ(pinGrid.cell[c], before.cell[c]) << c;
  EXPECT_EQ(clearPinCell(2), 1);
  EXPECT_EQ(Cell(0, 6), 0);
}

}  // namespace
