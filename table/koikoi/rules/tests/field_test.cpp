// The field's layout, stacks, holes and re-placement, and the fixed places of the other areas.
#include <gtest/gtest.h>

#include "table/engine/draw/drawable.h"
#include "table/koikoi/rules/field.h"
#include "table/koikoi/rules/play_table.h"
#include "table/koikoi/rules/tests/koikoi_fixture.h"

using koikoi_test::CardBox;

namespace {

// A field laid out with n single cards of distinct months (months 0..11, then repeated positions).
void FillSingles(TBa& field, CardBox& box, int n) {
  // Card numbers run 1, 5, 9 up to 45, then 2, 6 and so on: i = 12 gives 0 * 4 + 1 + 1 = 2, the
  // second card of month 0. No month reaches three cards before n = 25, so MergeTriples stacks
  // nothing and the field has exactly n slots.
  FudaList dealt;
  for (int i = 0; i < n; ++i) dealt.push_back(box.Card((i % 12) * 4 + i / 12 + 1));
  field.Deal(dealt);
  field.MergeTriples();
}

}  // namespace

TEST(Field, SlotPositionsFollowTheLayoutOfTheSlotCount) {
  const struct {
    int slots, index, x, y;
  } cases[] = {{4, 3, 292, 85}, {8, 5, 216, 139}, {12, 9, 216, 159}, {13, 5, 222, 91}, {16, 15, 298, 159},
               {13, 8, 178, 125}, {1, 0, 178, 85}};
  for (const auto& c : cases) {
    int x = 0, y = 0;
    TBa::SlotPosition(c.slots, c.index, x, y);
    EXPECT_EQ(x, c.x) << c.slots << " slots, index " << c.index;
    EXPECT_EQ(y, c.y) << c.slots << " slots, index " << c.index;
  }
}

TEST(Field, NextFreePositionSpreadsTheRowsWhenANewRowOpens) {
  const struct {
    int full, x, y, firstY;  // slot 0's y once the rows have spread
  } cases[] = {{8, 178, 159, 57}, {12, 184, 159, 57}, {5, 216, 139, 85}};
  for (const auto& c : cases) {
    CardBox box;
    TBa field;
    FillSingles(field, box, c.full);
    int x = 0, y = 0;
    // This call does more than answer: when the next slot opens a row, it also moves the cards
    // already lying there. With 8 full, the ninth slot needs a third row and slot 0 goes from y 85
    // to 57; with 5 full, the sixth fits in row 1 and nothing moves.
    field.NextFreePosition(x, y);
    EXPECT_EQ(x, c.x) << c.full;
    EXPECT_EQ(y, c.y) << c.full;
    EXPECT_EQ(field.slots[0]->y, c.firstY) << c.full;
    if (c.full == 12) {
      EXPECT_EQ(field.slots[4]->x, 184) << "row 1 staggers";
    }
  }
}

TEST(Field, DealtMonthOfThreeIsOneStackSlot) {
  CardBox box;
  TextureSprite sheet;
  TBa field;
  FudaList dealt = box.List({12, 0, 14, 22, 15, 30, 33, 45});
  // Without a sheet the cards would draw nothing, and the strip count below would be 0.
  for (TFuda* c : dealt) c->SetPicture(&sheet);
  field.Deal(dealt);
  // Deal places all eight cards on the grid first; only MergeTriples below turns the three of
  // month 3 into one slot, leaving 5 singles + 1 stack = 6.
  EXPECT_EQ(dealt[2]->x, 254);
  EXPECT_EQ(dealt[4]->y, 139) << "the deal grid";
  EXPECT_FALSE(field.fourOfMonth);
  field.MergeTriples();
  ASSERT_EQ(field.slots.size(), 6u);
  // CountMonth counts slots, not cards, so a stack of three counts as 1.
  EXPECT_EQ(field.CountMonth(3), 1);
  auto* stack = dynamic_cast<TBa3Fuda*>(field.slots[5]);
  ASSERT_NE(stack, nullptr) << "stacks follow the single cards";
  EXPECT_EQ(stack->members[0]->card, 12);
  EXPECT_EQ(stack->members[2]->card, 15);
  EXPECT_EQ(stack->month, 3);
  EXPECT_EQ(RecordList([&] { field.DrawAll(); }).sprites.size(), 2u * 8) << "eight cards, two strips each";
  TFuda* taken = field.Take(3, false);
  EXPECT_EQ(taken, stack) << "a stack is taken whole";
  EXPECT_EQ(field.CountMonth(3), 0);
}

TEST(Field, MarkingAMonthFramesItsSlotsOnly) {
  CardBox box;
  TextureSprite sheet;
  TBa field;
  // Month 0 has two slots, month 1 one, and month 3 has three cards that merge into a stack.
  FudaList dealt = box.List({0, 3, 5, 12, 13, 14});
  for (TFuda* c : dealt) c->SetPicture(&sheet);
  field.Deal(dealt);
  field.MergeTriples();
  // Frames are told from faces by their source corner, (384, 48) on the sheet.
  auto frames = [&](int month) {
    int n = 0;
    for (const RecordedSprite& s : koikoi_test::Joined(RecordList([&] { field.DrawMarkingMonth(month); })))
      n += s.src.x == 384 && s.src.y == 48;
    return n;
  };
  EXPECT_EQ(frames(0), 2);
  EXPECT_EQ(frames(3), 3) << "a stack frames its three cards";
  EXPECT_EQ(frames(1), 1);
  EXPECT_EQ(frames(7), 0);
}

TEST(Field, DealOfAllFourOfAMonthIsFlagged) {
  CardBox box;
  TBa field;
  // Month 1 is cards 4 to 7, dealt here with others between them, so the flag can't depend on
  // their lying side by side. Deal sets it, before any merging.
  field.Deal(box.List({4, 5, 0, 6, 9, 7, 13, 17}));
  EXPECT_TRUE(field.fourOfMonth);
}

TEST(Field, CapturedMiddleCardLeavesAHoleTheNextCardFills) {
  CardBox box;
  TBa field;
  FillSingles(field, box, 8);
  TFuda* middle = field.slots[5];
  // Read before the capture, to compare with the place that the hole later offers.
  const int x = middle->x, y = middle->y;
  EXPECT_EQ(field.Take(middle->month, false), middle);
  // The slot is emptied, not erased, so the cards after it keep their index and place.
  // NextFreePosition and Add both prefer such a hole to a new slot at the end.
  EXPECT_EQ(field.slots[5], nullptr);
  EXPECT_EQ(field.CountOccupied(), 7);
  int nx = 0, ny = 0;
  field.NextFreePosition(nx, ny);
  EXPECT_EQ(nx, x);
  EXPECT_EQ(ny, y);
  TFuda* next = box.Card(47);
  field.Add(next);
  EXPECT_EQ(field.slots[5], next);
  EXPECT_EQ(field.slots.size(), 8u);
  EXPECT_EQ(next->x, x);
  EXPECT_FALSE(next->faceDown);
}

TEST(Field, MonthQueriesSeeSlotsInOrder) {
  CardBox box;
  TBa field;
  field.Deal(box.List({2, 17, 3, 8}));
  field.MergeTriples();
  EXPECT_TRUE(field.HasTwoOfMonth(0));
  EXPECT_TRUE(field.BothChaff(0));
  EXPECT_EQ(field.FindMonth(0, false), 0);
  EXPECT_EQ(field.FindMonth(0, true), 2);
  EXPECT_EQ(field.FindMonth(5, false), -1);
  // Two x, y pairs, first slot then last: positions[2] is the x of slot 2, 178 + 2 * 38 = 254.
  // Month 4 has a single slot, so there is no pair to give and the call returns false.
  int positions[4];
  ASSERT_TRUE(field.MatchPositions(0, positions));
  EXPECT_EQ(positions[2], 254);
  EXPECT_FALSE(field.MatchPositions(4, positions));
  EXPECT_EQ(field.Take(0, true)->card, 3);
  EXPECT_EQ(field.Take(7, false), nullptr);
}

TEST(Field, CompactionAfterATurnShrinksTheRows) {
  const struct {
    int slots, taken;
    size_t after;
  } cases[] = {{9, 1, 8}, {9, 0, 9}, {13, 1, 12}, {13, 5, 8}, {8, 3, 8}};
  for (const auto& c : cases) {
    CardBox box;
    PlayTable table;
    FillSingles(table.field, box, c.slots);
    // Takes slot i itself, as the first slot of its month, so the holes are at the front. With 13
    // slots, slot 12 is of month 0 too but stays.
    for (int i = 0; i < c.taken; ++i) table.field.Take(table.field.slots[i]->month, false);
    table.CompactAfterTurn();
    // Holes go only when the cards left fit a smaller layout: 13 slots less 5 leave 8 cards and 8
    // slots, while 8 slots less 3 stay at 8, holes included.
    EXPECT_EQ(table.field.slots.size(), c.after) << c.slots << " slots, " << c.taken << " taken";
  }
}

TEST(Field, HandsAndPilesHaveFixedPlaces) {
  const struct {
    int kind, n;
    bool human;
    int x, y;
  } cases[] = {{kChaff, 13, true, 19, 242}, {kChaff, 0, false, 5, 96}, {kBright, 2, true, 37, 145},
               {kAnimal, 1, false, 17, 36}, {kRibbon, 3, true, 38, 205}};
  // Places are asked of the class, without a table, and come back through x and y.
  for (const auto& c : cases) {
    int x = 0, y = 0;
    PlayTable::PilePosition(c.kind, c.n, c.human, x, y);
    EXPECT_EQ(x, c.x) << c.kind << " " << c.n;
    EXPECT_EQ(y, c.y) << c.kind << " " << c.n;
  }
  int x = 0, y = 0;
  PlayTable::HandPosition(9, false, x, y);
  EXPECT_EQ(x, 350);
  EXPECT_EQ(y, 6);
}
