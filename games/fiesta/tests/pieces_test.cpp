// The screen pieces read back from the queued sprites.
#include <gtest/gtest.h>

#include "games/fiesta/tests/fiesta_fixture.h"

using namespace fiesta;

namespace {

// Exact comparison is fine for floats here, because the coordinates are small whole numbers.
void ExpectScreen(const SpriteCall& s, float x, float y, float w, float h) {
  EXPECT_EQ(s.screen.x, x);
  EXPECT_EQ(s.screen.y, y);
  EXPECT_EQ(s.screen.w, w);
  EXPECT_EQ(s.screen.h, h);
}

TEST(KeyGuide, ThreeLabelsWithArrowsSitInTheirSlotsAtEveryOffset) {
  // The offset moves the whole guide vertically: at -12 the icon's top goes from 216 to 204 and
  // the labels move with it.
  for (int e : {0, -12}) {
    RecordingHost h;
    // 0x142 is 0x100 + 0x40 + 0x2: two button pictures and the direction whose icon sits at (1,
    // 50).
    DrawKeyGuide(h, 1, 5, 0x142, 0, 1, 2, 1, e);
    const auto icon = h.WithPicture(1, 50);
    ASSERT_EQ(icon.size(), 1u);
    ExpectScreen(icon[0], 8, float(216 + e), 48, 48);
    const float labelRows[3][2] = {{107, 1}, {107, 26}, {107, 51}};
    // Label 0 goes beside the direction icon, and 1 and 2 stack at the right edge, 24 apart, which
    // is one label's height.
    const float slots[3][2] = {{60, float(228 + e)}, {424, float(216 + e)}, {424, float(240 + e)}};
    for (int i = 0; i < 3; ++i) {
      const auto label = h.WithPicture(labelRows[i][0], labelRows[i][1]);
      ASSERT_EQ(label.size(), 1u) << "label " << i;
      ExpectScreen(label[0], slots[i][0], slots[i][1], 48, 24);
    }
    EXPECT_EQ(h.WithPicture(107, 151).size(), 1u);  // the arrows of style 1
    EXPECT_EQ(h.WithPicture(205, 1).size(), 1u);    // the band
    EXPECT_EQ(h.WithPicture(1, 148).size(), 1u);    // 0x40
    EXPECT_EQ(h.WithPicture(50, 148).size(), 1u);   // 0x100
  }
}

TEST(KeyGuide, OnlyTheLowestDirectionBitDrawsAndTheNoButtonBitHidesButtons) {
  RecordingHost h;
  // 0x6 holds the direction bits 0x2 and 0x4, and only the icon of 0x2 may appear.
  DrawKeyGuide(h, 1, 5, 0x6 | 0x400 | 0x10 | 0x200, 14, 14, 14, 2, 0);
  EXPECT_EQ(h.WithPicture(1, 50).size(), 1u);
  EXPECT_TRUE(h.WithPicture(1, 99).empty());
  EXPECT_TRUE(h.WithPicture(50, 1).empty());
  EXPECT_TRUE(h.WithPicture(74, 148).empty());
  EXPECT_TRUE(h.WithPicture(205, 1).empty());  // style 2: no band, no centre panel
  EXPECT_TRUE(h.WithPicture(0, 172).empty());
  // The total also catches a sprite at a corner not named above.
  EXPECT_EQ(h.sprites.size(), 1u);  // labels 14 draw nothing
}

TEST(KeyGuide, LabelsOutsideTheTableDrawNothing) {
  RecordingHost h;
  // No flags and style 2 leave the labels as the only thing that could draw.
  DrawKeyGuide(h, 1, 5, 0, -1, 15, 99, 2, 0);
  EXPECT_TRUE(h.sprites.empty());
}

TEST(KeyGuide, SharedRowsAndSlotsOfTheUpperLabels) {
  RecordingHost h;
  DrawKeyGuide(h, 1, 5, 0, 6, 13, 12, 2, 0);
  ASSERT_EQ(h.WithPicture(107, 126).size(), 1u);
  // Label 6 is passed first, yet it lands at the right edge and not in label 0's place at x 60, so
  // the argument's position does not decide the slot.
  ExpectScreen(h.WithPicture(107, 126)[0], 424, 228, 48, 24);
  ASSERT_EQ(h.WithPicture(156, 126).size(), 2u);  // 13 and 12 share the picture row
}

TEST(PenaltyPlate, RowsAndPulseSteps) {
  struct Case {
    int penalty, pulse;
    float v;
    FiRect screen;
  };
  // Rows are 32 high. Penalties from 2 up start at the top, so 5 is at (5 - 2) x 32 = 96, while 0
  // and 1 sit at 320 and 352. The plate grows on every side by half the pulse up to 16 and by half
  // of what remains to 32 after it: 2 gives 1, 16 gives 8, 28 gives 2.
  const Case cases[] = {{0, 0, 320, {144, 224, 184, 32}}, {1, 0, 352, {144, 224, 184, 32}},
                        {5, 0, 96, {144, 224, 184, 32}},  {2, 16, 0, {136, 216, 200, 48}},
                        {9, 28, 224, {142, 222, 188, 36}}, {3, 2, 32, {143, 223, 186, 34}}};
  for (const Case& c : cases) {
    RecordingHost h;
    DrawPenaltyPlate(h, 1, 5, c.penalty, c.pulse);
    ASSERT_EQ(h.sprites.size(), 1u);
    EXPECT_EQ(h.sprites[0].picture.y, c.v) << c.penalty;
    ExpectScreen(h.sprites[0], c.screen.x, c.screen.y, c.screen.w, c.screen.h);
  }
}

TEST(PenaltyPlate, PenaltiesOutsideTheTableDrawNothing) {
  RecordingHost h;
  // The nearest values outside 0 to 9 on either side.
  DrawPenaltyPlate(h, 1, 5, 10, 0);
  DrawPenaltyPlate(h, 1, 5, -1, 0);
  EXPECT_TRUE(h.sprites.empty());
}

TEST(Plates, NoneValuesAndOutOfRangePlatesDrawNothing) {
  RecordingHost h;
  DrawLRPlates(h, 1, 5, 16, 17);
  DrawLRPlates(h, 1, 5, 40, -3);
  EXPECT_TRUE(h.sprites.empty());
  // The pictures fit columns of eight, 34 apart: 11 is 8 + 3, so 3 x 34 = 102, and 15 is 8 + 7, so
  // 238. The left plate is queued first.
  DrawLRPlates(h, 1, 5, 11, 15);
  ASSERT_EQ(h.sprites.size(), 2u);
  EXPECT_EQ(h.sprites[0].picture.x, 122);
  EXPECT_EQ(h.sprites[0].picture.y, 102);
  EXPECT_EQ(h.sprites[0].screen.x, 7);
  EXPECT_EQ(h.sprites[1].picture.y, 238);
  EXPECT_EQ(h.sprites[1].screen.x, 351);
}

TEST(Archives, AFailedArchiveEndsTheWaitAndNamesTheFile) {
  RecordingHost h;
  Party p(&h);
  // Statuses go by name, and a.arc, without one, counts as ready.
  h.archiveStatus["sub.arc"] = kFiFailed;
  const int handles[2] = {h.LoadArchive("a.arc", 0), h.LoadArchive("sub.arc", 0)};
  // Same order as the handles, so that the failing one can be named in the trace.
  const char* const names[2] = {"a.arc", "sub.arc"};
  EXPECT_FALSE(WaitArchives(p, handles, names, 2));
  EXPECT_TRUE(h.Traced("cannot load sub.arc"));
}

}  // namespace
