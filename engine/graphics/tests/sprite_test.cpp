/*
 * Checks how v2dBase turns priorities into layers, packs float colours and batches drawing calls.
 * Calls collect in entries, with current_ as the index of the newest; a new priority or primitive
 * kind takes another entry. ClearSprites sets that index back to -1, so later drawing fills the
 * entries again from the first.
 */
#include <gtest/gtest.h>

#include "engine/graphics/v2dbase.h"

using vlib::graphics::v2dBase;

TEST(v2dBase, PriorityToLayer) {
  // Positive priorities give 65454 + priority, held at 65462 (12 gives 65462), and 0 shares that
  // top value. Negative ones give 28 + priority, but not below 20: -3 gives 25, -20 gives 20.
  const struct {
    int priority;
    std::uint16_t layer;
  } cases[] = {{0, 65462}, {8, 65462}, {1, 65455}, {7, 65461}, {-3, 25},
               {-8, 20},   {-1, 27},   {12, 65462}, {-20, 20}};
  for (const auto& c : cases) EXPECT_EQ(v2dBase::LayerOf(c.priority), c.layer) << c.priority;
}

TEST(v2dBase, ColoursClampTheirAlpha) {
  const float sprite[4] = {1, 1, 1, 1.5f};
  const float line[4] = {1, 1, 1, 0.6f};
  const float half[4] = {0.5f, 0, 1, 0.25f};
  EXPECT_EQ(v2dBase::SpriteColour(sprite), 0xFFFFFFFFu);
  EXPECT_EQ(v2dBase::LineColour(line), 0xFFFFFFFFu);
  EXPECT_EQ(v2dBase::SpriteColour(half), 0x3FFF007Fu);
  // Line alpha is doubled before the clamp: 0.25 packs as 0x7F here but as 0x3F for a sprite, and
  // 0.6 above already reaches 0xFF.
  EXPECT_EQ(v2dBase::LineColour(half), 0x7FFF007Fu);
  EXPECT_EQ(v2dBase::SpriteColour(nullptr), 0xFFFFFFFFu);
}

TEST(v2dBase, EntriesByKeyAndReuseAfterClear) {
  auto* base = new v2dBase();
  EXPECT_EQ(base->priority_, -1);
  EXPECT_EQ(base->GetDrawType(), 2);
  const float white[4] = {1, 1, 1, 1};
  base->FillRect(white, 0, 10, 10, 20, 20);
  base->FillRect(white, 0, 40, 10, 20, 20);
  EXPECT_EQ(base->current_, 0);
  EXPECT_EQ(base->entries_[0].list->count, 2) << "one list for one key";
  base->FillRect(white, 3, 10, 10, 20, 20);
  base->DrawLine(white, 3, 0, 0, 10, 10);
  EXPECT_EQ(base->current_, 2);
  EXPECT_EQ(base->entries_[1].list->layer, 65457);
  EXPECT_EQ(base->entries_[2].kind, v2dBase::kLines);
  // A textured sprite draws nothing without a source rectangle, nor while the registry has no
  // picture for its texture; its key still takes an entry, which stays empty.
  const float rect[4] = {50, 50, 16, 16};
  const float source[4] = {0, 0, 16, 16};
  base->DrawSprite(rect, nullptr, 1, white, 0, 1.0f, 0.0f);
  base->DrawSprite(rect, source, 1, white, 0, 1.0f, 0.0f);
  ASSERT_NE(base->entries_[3].list, nullptr);
  EXPECT_EQ(base->entries_[3].list->texture, 1);
  EXPECT_TRUE(base->entries_[3].list->IsEmpty());
  EXPECT_EQ(base->current_, 3);

  base->ClearSprites();
  EXPECT_EQ(base->current_, -1);
  base->FillRect(white, -5, 0, 0, 4, 4);
  EXPECT_EQ(base->current_, 0) << "the first empty list is replaced for a new key";
  EXPECT_EQ(base->entries_[0].list->layer, 23);
  EXPECT_EQ(base->entries_[0].list->count, 1);
  vlibObjectRelease(base);
}
