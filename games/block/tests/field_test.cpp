// Blocks, items, counts and the stage layouts.
#include <set>
#include <tuple>

#include "games/block/tests/block_fixture.h"

namespace {

// Indexed by layout number. The last layout is empty; entry 30 is the two-block one checked
// further down.
constexpr int kCounts[kKdLayouts] = {56, 56, 46, 48, 84, 56, 92, 42, 92, 42, 92, 118, 75, 60, 102, 58, 72, 70, 124, 96,
                                     126, 48, 90, 85, 80, 44, 140, 119, 84, 168, 2, 44, 90, 84, 124, 48, 56, 70, 96, 0};

TEST(Layouts, CountsPlacesAndSupport) {
  for (int i = 0; i < kKdLayouts; ++i) {
    const StageLayout& l = kdLayout(i);
    // An assertion, not an expectation: a wrong count ends the whole test before the entries are
    // walked.
    ASSERT_EQ(l.count, kCounts[i]) << "layout " << i;
    std::set<std::tuple<int, int, int>> places;
    for (int n = 0; n < l.count; ++n) {
      const StageEntry& e = l.entries[n];
      EXPECT_GE(e.column, 4) << i;
      EXPECT_LE(e.column, 15) << i;
      EXPECT_GE(e.row, 0) << i;
      EXPECT_LE(e.row, 6) << i;
      EXPECT_GE(e.kind, 0);
      EXPECT_LE(e.kind, 2);
      // insert reports false in second when the place is already taken, which is how a duplicate
      // shows.
      EXPECT_TRUE(places.insert({e.column, e.row, e.level}).second) << "layout " << i << " doubles a place";
    }
    for (const auto& [c, r, level] : places) {
      // Checking the level directly below is enough: a block at level 2 needs one at level 1,
      // which in turn needs one at level 0. It runs after the set is complete, so the order of the
      // entries does not matter.
      if (level > 0) {
        EXPECT_TRUE(places.count({c, r, level - 1})) << "layout " << i << " floats a block";
      }
    }
  }
}

TEST(Layouts, FirstStageAndVersusEnds) {
  const StageLayout& first = kdLayout(0);
  // Gives the kind at a place, or -1 for an empty one, which no kind from 0 to 2 can be confused
  // with.
  auto at = [&](int c, int r, int level) {
    for (int n = 0; n < first.count; ++n)
      if (first.entries[n].column == c && first.entries[n].row == r && first.entries[n].level == level)
        return first.entries[n].kind;
    return -1;
  };
  for (int c = 7; c <= 12; ++c) {
    EXPECT_EQ(at(c, 0, 0), 1);
    EXPECT_EQ(at(c, 6, 0), 1);
  }
  EXPECT_EQ(at(8, 3, 0), 2);
  EXPECT_EQ(at(9, 1, 1), 0);
  EXPECT_EQ(at(8, 1, 1), -1);
  EXPECT_EQ(at(6, 3, 0), -1);
  const StageLayout& v0 = kdLayout(30);
  ASSERT_EQ(v0.count, 2);
  EXPECT_EQ(std::make_tuple(v0.entries[0].kind, v0.entries[0].column, v0.entries[0].row), std::make_tuple(2, 9, 1));
  EXPECT_EQ(std::make_tuple(v0.entries[1].kind, v0.entries[1].column, v0.entries[1].row), std::make_tuple(2, 10, 5));
  EXPECT_EQ(kdLayout(39).count, 0);
  EXPECT_EQ(kdLayout(40).count, 0) << "outside the table";
}

class Field : public BlockTest {};

TEST_F(Field, StackedBlockFallsWhenTheBrokenOneIsDeleted) {
  Playing(0);
  TBlock* lower = Block(0, 10, 3, 0);
  TBlock* upper = Block(0, 10, 3, 1);
  EXPECT_EQ(upper->state, 2);
  EXPECT_EQ(upper->Hit(0, 0), 1) << "a raised block takes no hit";
  lower->Hit(0, 0);
  // The broken block stays for ten frames and is deleted in the eleventh, the single frame stepped
  // below. The sound count is taken between the two, so sound 20 must come from that frame.
  Frames(10);
  EXPECT_EQ(upper->state, 2) << "held while the broken one vanishes";
  const std::size_t se = host.se.size();
  Frames(1);
  EXPECT_EQ(upper->state, 3);
  EXPECT_EQ(upper->level, 0);
  EXPECT_TRUE(host.SeSince(se, 20));
  Frames(2);
  EXPECT_EQ(upper->state, 1);
  EXPECT_EQ(upper->y, 0);
  EXPECT_EQ(host.models[upper->model].id, kMdBlock0) << "the floor's model";
}

TEST_F(Field, VersusItemBlockReturnsAfter200PlayingFrames) {
  Playing(2);
  TBlock* b = Block(2, 10, 3, 0);
  b->Hit(0, 0);
  // Updates the block directly instead of stepping the game, so that nothing else moves or ends
  // the round.
  for (int k = 0; k < 11; ++k) b->Update();
  ASSERT_EQ(b->state, 0);
  EXPECT_EQ(b->model, 0) << "invisible while it waits";
  game->state = KD_PAUSE;
  // 300 is more than the full wait of 200, so a wait that also counted paused frames would have
  // ended here.
  for (int k = 0; k < 300; ++k) b->Update();
  EXPECT_EQ(b->state, 0) << "the wait counts playing frames only";
  game->state = KD_PLAY;
  // After 200 updates the block still waits; the 201st sets it up and the 202nd lets it fall.
  for (int k = 0; k < 200; ++k) b->Update();
  EXPECT_EQ(b->state, 0);
  b->Update();
  EXPECT_EQ(b->kind, 2);
  EXPECT_EQ(b->level, 3) << "set up three levels up";
  EXPECT_NE(b->model, 0);
  b->Update();
  EXPECT_EQ(b->state, 3) << "and falling";
}

TEST_F(Field, DoubleItemsReleaseTwoCapsulesTheSecondLater) {
  KdSettings s;
  s.items = 2;
  Playing(2, s);
  // The two answers become the kinds of the first and second capsule, in that order.
  host.rand = {2, 4};
  TBlock* b = Block(2, 10, 3, 0);
  b->Hit(1, 0);
  b->Update();
  ASSERT_NE(game->items[0], nullptr);
  ASSERT_NE(game->items[1], nullptr);
  TItem& first = *game->items[0];
  TItem& second = *game->items[1];
  EXPECT_EQ(first.kind, 2);
  EXPECT_EQ(second.kind, 4);
  EXPECT_EQ(first.direction, 3) << "towards the hitter's paddle";
  // The first capsule moves 200 a frame from x 1000, reaching 7000 after 30 frames. The second is
  // still in state 0 then and starts with its 31st update.
  for (int k = 0; k < 30; ++k) first.Update(), second.Update();
  EXPECT_EQ(first.x, 1000 + 30 * 200);
  EXPECT_EQ(second.state, 0);
  second.Update();
  EXPECT_EQ(second.state, 1);
}

struct PointsCase {
  int kind, smashed, hits, points;
};
// Points add up over the hits: a hard block gives 100 + 200 = 300, or 200 + 400 = 600 when both
// hits are smashed.
class FieldPoints : public Field, public ::testing::WithParamInterface<PointsCase> {};

TEST_P(FieldPoints, ByKindAndSmash) {
  const PointsCase c = GetParam();
  Playing(0);
  TBlock* b = Block(c.kind, 10, 3, 0);
  for (int k = 0; k < c.hits; ++k) b->Hit(0, c.smashed);
  EXPECT_EQ(b->state, 4);
  EXPECT_EQ(game->score, c.points);
}
INSTANTIATE_TEST_SUITE_P(Table, FieldPoints,
                         ::testing::Values(PointsCase{0, 0, 1, 100}, PointsCase{1, 0, 2, 300}, PointsCase{2, 0, 1, 150},
                                           PointsCase{0, 1, 1, 200}, PointsCase{1, 1, 2, 600},
                                           PointsCase{2, 1, 1, 300}));

TEST_F(Field, SmashedBreakingHitOfAHardBlockIs400) {
  Playing(0);
  TBlock* b = Block(1, 10, 3, 0);
  b->Hit(0, 0);
  // Only this second hit is smashed, so the 200 for breaking doubles while the first hit stays at
  // 100.
  b->Hit(0, 1);
  EXPECT_EQ(game->score, 100 + 400);
}

TEST_F(Field, ScoreStopsAtItsCap) {
  Playing(0);
  // A normal block is worth 100, so the hit would pass the cap by 50.
  game->score = kKdMaxScore - 50;
  Block(0, 10, 3, 0)->Hit(0, 0);
  EXPECT_EQ(game->score, kKdMaxScore);
}

TEST_F(Field, CountLasts93Frames) {
  Playing(0);
  const std::size_t se = host.se.size();
  TCount count(-1);
  EXPECT_EQ(host.se.back(), 24);
  int frames = 0;
  std::vector<int> cues;
  // The last Update returns false and is not counted in the loop, hence frames + 1 below: 92
  // running frames and the one that ends it.
  while (count.Update()) {
    ++frames;
    // One sound came from the constructor and cues.size() have been noted already; anything beyond
    // that is new in this frame.
    if (host.se.size() > se + 1 + cues.size()) cues.push_back(frames);
    ASSERT_LT(frames, 200);
  }
  EXPECT_EQ(frames + 1, 93);
  EXPECT_EQ(cues, (std::vector<int>{31, 62}));
  EXPECT_EQ(host.se[se + 1], 23);
  EXPECT_EQ(host.se[se + 2], 22);
}

TEST_F(Field, EitherPaddleCatchesACapsuleAndOneBeyondTheEndIsLost) {
  Playing(2);
  host.rand = {5, 0};
  game->AddItem(9, 3, 0, 0);  // extra life, flying left
  TItem* life = game->items[0];
  // Put at the right paddle although it flies left, so the catch is shown not to depend on the
  // direction.
  life->x = 19500;  // at the right paddle
  const int lives = game->lives[1];
  // 0 means the item is finished. Update does not free it, so the test deletes it and clears the
  // slot, which the next AddItem then fills.
  EXPECT_EQ(life->Update(), 0);
  EXPECT_EQ(game->lives[1], lives + 1);
  delete life;
  game->items[0] = nullptr;
  game->AddItem(0, 0, 0, 0);
  TItem* lost = game->items[0];
  lost->x = -24000, lost->z = 6000;
  // Beyond the end the item lives one more update before it reports that it is done.
  EXPECT_EQ(lost->Update(), 1);
  EXPECT_EQ(lost->Update(), 0);
}

}  // namespace
