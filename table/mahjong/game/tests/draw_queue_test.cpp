// The draw queue: paint order, the newest discard's blink, the colour override and the seat
// lists it collects.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "table/engine/tests/display_list.h"
#include "table/mahjong/game/hai_draw_list.h"
#include "table/mahjong/game/hai_sprite.h"
#include "table/mahjong/game/tests/tile_entry.h"

namespace {

struct DrawQueueFixture : ::testing::Test {
  HaiSprite big;
  HaiSpriteMini mini;
  HaiDrawList queue{big, mini};

  std::vector<RecordedSprite> Draw(uint32_t colour = 0xFFFFFFFF) {
    return RecordList([&] { queue.Draw(colour); }).sprites;
  }
};

using DrawQueue = DrawQueueFixture;

TEST_F(DrawQueue, PaintsTopToBottomKeepingQueueOrderOnOneLine) {
  // Upright tiles are one sprite each; x tells the queued tiles apart.
  const HaiDrawList::Queued queued[] = {
      {Tile(0x80), 10, 100, 0}, {Tile(0x81), 20, 50, 0}, {Tile(0x82), 30, 100, 0},
      {Tile(0x83), 40, 20, 0},  {Tile(0x84), 50, 50, 0}, {Tile(0x85), 60, 100, 0}};
  for (const auto& q : queued) queue.Add(q);
  const auto sprites = Draw();
  const IPoint expected[] = {{40, 20}, {20, 50}, {50, 50}, {10, 100}, {30, 100}, {60, 100}};
  ASSERT_EQ(sprites.size(), std::size(expected));
  for (size_t i = 0; i < sprites.size(); ++i) {
    EXPECT_EQ(sprites[i].dest.x, expected[i].x) << i;
    EXPECT_EQ(sprites[i].dest.y, expected[i].y) << i;
  }
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_TRUE(Draw().empty()) << "a drawn queue is emptied";
}

TEST_F(DrawQueue, NewestDiscardHidesFor31DrawsAndShowsFor31) {
  SutehaiList row;
  row.SetDirection(0);
  for (int kind : {0, 9, 18}) row.Discard(Tile(kind), false);
  row.MarkLast();
  const HaiPos newest = row.Layout(2);
  // Runs of draws with the newest discard shown (true) or hidden, in order.
  std::vector<std::pair<bool, int>> runs;
  for (int draw = 0; draw < 124; ++draw) {
    QueueDraw(row, queue);
    const auto sprites = Draw();
    bool shown = false;
    for (const auto& s : sprites) shown |= s.dest.x == newest.x && s.dest.y == newest.y;
    EXPECT_EQ(sprites.size(), shown ? 3u : 2u) << "the older discards never blink";
    if (runs.empty() || runs.back().first != shown) runs.push_back({shown, 0});
    ++runs.back().second;
  }
  // The first phase is one draw short: the countdown starts full rather than reloaded.
  const std::vector<std::pair<bool, int>> expected = {{true, 30}, {false, 31}, {true, 31}, {false, 31}, {true, 1}};
  EXPECT_EQ(runs, expected);
}

TEST_F(DrawQueue, EmptyQueueLeavesTheBlinkAlone) {
  for (int draw = 0; draw < 40; ++draw) queue.Draw(0xFFFFFFFF);
  EXPECT_TRUE(queue.BlinkVisible());
}

TEST_F(DrawQueue, ColourOverrideReachesBothSprites) {
  struct Case { uint32_t colour, expected; };
  // A called discard (shade 1) shows its tint only when no override is given.
  const Case cases[] = {{0xFFFFFFFF, kHaiTints[1]}, {0x7F7F7F7F, 0x7F7F7F7F}};
  for (const Case& c : cases) {
    queue.Add({Tile(0x80, 0x40), 10, 10, 0});
    queue.Add({Tile(0x80, 0x40), 40, 10, 1});
    const auto sprites = Draw(c.colour);
    ASSERT_EQ(sprites.size(), 2u);
    for (const auto& s : sprites) EXPECT_EQ(s.colour, c.expected) << std::hex << c.colour;
  }
}

TEST_F(DrawQueue, SeatListsQueueHandBigAndDiscardsAndMeldsSmall) {
  TehaiList hand;
  SutehaiList row;
  tgNakiList melds;
  hand.SetDirection(0);
  row.SetDirection(0);
  melds.SetDirection(0);
  for (int i = 0; i < 10; ++i) hand.Add(Tile(i));
  row.Discard(Tile(27), false);
  HaiEntry own1 = Tile(31), own2 = Tile(31), claimed = Tile(31, 2 << 3);  // from across
  melds.AddPon(own1, own2, claimed);

  struct Case { const char* name; std::function<void()> queueList; int tiles, width; };
  const Case cases[] = {
      {"hand", [&] { QueueDraw(hand, queue); }, 10, 16},
      {"discards", [&] { QueueDraw(row, queue); }, 1, 12},
  };
  for (const Case& c : cases) {
    c.queueList();
    const auto sprites = Draw();
    ASSERT_EQ(static_cast<int>(sprites.size()), c.tiles) << c.name;
    for (const auto& s : sprites) EXPECT_EQ(s.dest.width, c.width) << c.name;
  }
  // The pon's middle tile lies sideways, 4 pixels lower than its neighbours: drawn last.
  QueueDraw(melds, queue);
  const auto sprites = Draw();
  ASSERT_GE(sprites.size(), 3u);
  const HaiPos sideways = melds.GetMeld(0).TilePos(1);
  EXPECT_EQ(sprites.back().dest.x, sideways.x);
  EXPECT_EQ(sprites.back().dest.y, sideways.y);
  EXPECT_EQ(sprites.front().dest.width, 12);
}

}  // namespace
