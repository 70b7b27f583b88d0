// The call menu: its items, cursor and choice, and how it is painted; the table windows' frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "table/engine/tests/display_list.h"
#include "table/mahjong/game/action_dialog.h"
#include "table/mahjong/game/dialog_base.h"

namespace {

std::vector<RecordedSprite> InColour(const std::vector<RecordedSprite>& sprites, uint32_t colour) {
  std::vector<RecordedSprite> out;
  std::copy_if(sprites.begin(), sprites.end(), std::back_inserter(out),
               [&](const RecordedSprite& s) { return s.colour == colour; });
  return out;
}

// The rectangles painted in a colour, one per top edge: a wide fill arrives in strips.
std::vector<IRect> FilledRows(const std::vector<RecordedSprite>& sprites, uint32_t colour) {
  std::vector<IRect> rows;
  for (const auto& s : InColour(sprites, colour)) {
    // Strips belong together when their top edges match; a gap between two of them is bridged, so
    // the row count is the number of distinct tops.
    auto row = std::find_if(rows.begin(), rows.end(), [&](const IRect& r) { return r.y == s.dest.y; });
    if (row == rows.end()) {
      rows.push_back(s.dest);
      continue;
    }
    // The right edge must be taken before x moves, because width is still relative to the old x.
    // Strips at 198 (32 wide) and 230 (16 wide) merge into x 198, width 48.
    const int right = std::max(row->x + row->width, s.dest.x + s.dest.width);
    row->x = std::min(row->x, s.dest.x);
    row->width = right - row->x;
    row->height = std::max(row->height, s.dest.height);
  }
  return rows;
}

// Offers the kinds in order and opens the menu on the first.
void Offer(tgActionDialog& menu, std::initializer_list<int> kinds) {
  for (int kind : kinds) menu.AddItem(kind);
  menu.Open(0);
}

// AddItem returns the new item's index, or -1 for a kind already offered, so five calls leave
// three items.
TEST(CallMenu, EachKindIsOfferedOnce) {
  tgActionDialog menu;
  struct Step { int kind, result; };
  const Step steps[] = {{kActPon, 0}, {kActRon, 1}, {kActPon, -1}, {kActPass, 2}, {kActRon, -1}};
  for (const Step& s : steps) EXPECT_EQ(menu.AddItem(s.kind), s.result) << s.kind;
  EXPECT_EQ(menu.GetCount(), 3);
  EXPECT_TRUE(menu.HasKind(kActRon));
  EXPECT_FALSE(menu.HasKind(kActChi));
}

TEST(CallMenu, CursorWrapsBothWaysAndStaysPutOnAnEmptyMenu) {
  tgActionDialog menu;
  Offer(menu, {kActChi, kActKan, kActPass});
  menu.CursorPrev();
  // One step back from item 0 of three lands on the last, and the step forward returns to 0.
  EXPECT_EQ(menu.GetCursor(), 2);
  EXPECT_EQ(menu.GetCursorKind(), kActPass);
  menu.CursorNext();
  EXPECT_EQ(menu.GetCursor(), 0);
  EXPECT_EQ(menu.GetCursorKind(), kActChi);

  tgActionDialog empty;
  empty.CursorNext();
  empty.CursorPrev();
  EXPECT_EQ(empty.GetCursor(), 0);
  EXPECT_EQ(empty.GetCursorKind(), kActPass) << "no item under the cursor";
}

TEST(CallMenu, ChoiceIsPassUntilSelected) {
  tgActionDialog menu;
  Offer(menu, {kActRon, kActPass});
  // The cursor already stands on kActRon here, so pass shows that moving or opening alone chooses
  // nothing.
  EXPECT_EQ(menu.GetChosenKind(), kActPass);
  menu.Select();
  EXPECT_EQ(menu.GetChosenKind(), kActRon);
  menu.Close();
  EXPECT_EQ(menu.GetCount(), 0);
  EXPECT_FALSE(menu.IsVisible());
  // Closing also drops the earlier choice: the same menu answered kActRon just before.
  EXPECT_EQ(menu.GetChosenKind(), kActPass);
}

TEST(CallMenu, PanelRisesFromTheBottomWithItemsAndCursor) {
  tgActionDialog menu;
  Offer(menu, {kActPon, kActChi, kActPass});
  menu.CursorNext();
  const auto sprites = RecordList([&] { menu.Draw(); }).sprites;
  // Three items of 15 pixels plus 5 of margin make the panel 50 high, so its top is 239 - 50 =
  // 189. The item fills then start at 192, 207 and 222, each 14 high with a pixel between them.
  const int top = 239 - (3 * 15 + 5);
  const auto panel = FilledRows(sprites, tgActionDialog::kPanelColour);
  ASSERT_EQ(panel.size(), 1u);
  EXPECT_EQ(panel.front(), (IRect{198, top, 48, 50}));
  const auto items = FilledRows(sprites, tgActionDialog::kItemColour);
  ASSERT_EQ(items.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i], (IRect{201, top + i * 15 + 3, 42, 14})) << i;
  // The cursor frame surrounds item 1 only.
  const auto frame = InColour(sprites, tgActionDialog::kCursorColour);
  // Without this check the loop below would pass on a menu that painted no frame at all.
  ASSERT_FALSE(frame.empty());
  for (const auto& s : frame) {
    // With the cursor on item 1, every piece of the frame has to stay between y 207 and 221.
    EXPECT_GE(s.dest.y, items[1].y);
    EXPECT_LE(s.dest.y + s.dest.height, items[1].y + 14);
  }
}

// Select swaps the look of the item under the cursor: exactly one row is filled in the chosen
// colour, and nothing in the cursor's colour remains.
TEST(CallMenu, ChosenItemHasNoCursorFrame) {
  tgActionDialog menu;
  Offer(menu, {kActRiichi, kActPass});
  menu.Select();
  const auto sprites = RecordList([&] { menu.Draw(); }).sprites;
  EXPECT_EQ(FilledRows(sprites, tgActionDialog::kChosenColour).size(), 1u);
  EXPECT_TRUE(InColour(sprites, tgActionDialog::kCursorColour).empty());
}

TEST(CallMenu, HiddenMenuPaintsNothing) {
  tgActionDialog menu;
  Offer(menu, {kActPon, kActPass});
  // Hidden only after two items were offered and the menu opened, so the empty recording cannot be
  // put down to a menu that was never filled.
  menu.SetVisible(false);
  EXPECT_TRUE(RecordList([&] { menu.Draw(); }).sprites.empty());
}

TEST(TableWindows, FrameIsFilledDarkBlueWithATwoPixelWhiteBorder) {
  dialog_base window({98, 106, 144, 60});
  const auto sprites = RecordList([&] { window.DrawFrame(); }).sprites;
  const auto fill = FilledRows(sprites, dialog_base::kFrameColour);
  ASSERT_EQ(fill.size(), 1u);
  EXPECT_EQ(fill[0], (IRect{98, 106, 144, 60}));
  const auto border = InColour(sprites, 0xFFFFFFFF);
  ASSERT_FALSE(border.empty());
  // The smaller side is the line's thickness: the height of a horizontal edge, the width of a
  // vertical one. One comparison thus covers all four sides.
  for (const auto& s : border) EXPECT_EQ(std::min(s.dest.width, s.dest.height), 2);
}

}  // namespace
