// The title carousel and the module's loop, driven frame by frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "games/fiesta/tests/fiesta_fixture.h"

using namespace fiesta;

namespace {

// Checks the title carousel through single TitleInput calls and the whole module through
// PartyMain, both with scripted presses and a recording host. TitleInput answers 0 for no choice,
// -1 for leaving and a positive number for a chosen tool. The Party tests then follow sound banks
// and failed archives from loading to the end of the module.
struct Title : ::testing::Test {
  RecordingHost h;
  Party party{&h};
  PartyTitleScene s;
  void SetUp() override { TitleLoad(s, party); }
  // Looks up the file behind the last motion played on the carousel, so that a test can name the
  // motion instead of its index.
  std::string CarouselMotion() { return h.motionFile[s.carouselModel][h.lastMotion[s.carouselModel].motion]; }
};

TEST_F(Title, LeftWithRightActsAsLeft) {
  h.Press(kFiLeft | kFiRight);
  EXPECT_EQ(TitleInput(s), 0);
  EXPECT_EQ(s.toolIndex, 1);
  EXPECT_EQ(CarouselMotion(), "tit_l1.qms.qmm");
}

TEST_F(Title, TurnsWrapWithTheirMotions) {
  h.Press(kFiRight);
  TitleInput(s);
  EXPECT_EQ(s.toolIndex, 4);
  EXPECT_EQ(h.lastMotion[s.carouselModel].motion, 0);
  EXPECT_EQ(CarouselMotion(), "tit_r1.qms.qmm");
  // A turn keeps the carousel busy for 17 more frames; without them the left press would not turn
  // it.
  for (int i = 0; i < 17; ++i) TitleInput(s);
  h.Press(kFiLeft);
  TitleInput(s);
  EXPECT_EQ(s.toolIndex, 0);
  EXPECT_EQ(h.lastMotion[s.carouselModel].motion, 9);
  EXPECT_EQ(CarouselMotion(), "tit_l5.qms.qmm");
  EXPECT_EQ(h.se, (std::vector<int>{0, 0}));
}

TEST_F(Title, CircleIsIgnoredOnATurnFrameAndTheSeventeenAfter) {
  h.Press(kFiLeft | kFiCircle);
  EXPECT_EQ(TitleInput(s), 0);
  for (int i = 0; i < 17; ++i) {
    h.Press(kFiCircle);
    EXPECT_EQ(TitleInput(s), 0) << "busy frame " << i;
  }
  h.Press(kFiCircle);
  // The turn left index 1 facing, and choosing it answers 2.
  EXPECT_EQ(TitleInput(s), 2);
  EXPECT_EQ(h.se.back(), 1);
}

TEST_F(Title, CrossLeaves) {
  h.Press(kFiCross);
  EXPECT_EQ(TitleInput(s), -1);
  EXPECT_EQ(h.se.back(), 2);
}

TEST_F(Title, DrawsOnlyTheFacingToolsName) {
  s.toolIndex = 3;
  TitleDraw(s);
  EXPECT_EQ(h.WithPicture(0, 184).size(), 1u);
  // These are the picture rows of the other four names. Another texture may be drawn from the same
  // row, so the texture is compared too.
  for (float v : {0.0f, 72.0f, 144.0f, 217.0f})
    for (const SpriteCall& c : h.WithPicture(0, v)) EXPECT_NE(c.texture, s.nameTexture) << v;
}

TEST(Party, LeavingReleasesEveryBankIncludingIndexZero) {
  RecordingHost h;
  Party party(&h);
  h.Press(kFiCross);
  PartyMain(party);
  // Sorted because the order of release does not matter here, only that each loaded bank is
  // released once.
  std::vector<int> released = h.releasedBanks;
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, h.loadedBanks);
  EXPECT_EQ(h.loadedBanks.front(), 0);  // the music took bank 0
  EXPECT_TRUE(h.Traced("PartyEnd"));
}

TEST(Party, BankZeroInTheToolEntriesIsReleasedToo) {
  RecordingHost h;
  Party party(&h);
  BombSeLoad(party);
  // Bank 0 is a real bank and -1 marks an empty entry, so a test for "above 0" would leave this
  // one loaded.
  EXPECT_EQ(party.seTable[6], 0);
  BombSeFree(party);
  EXPECT_EQ(h.releasedBanks, (std::vector<int>{0, 1, 2, 3}));
  for (int i = 0; i < kSeEntries; ++i) EXPECT_EQ(party.seTable[i], -1);
}

TEST(Party, AFailedTitleArchiveLeavesTheModule) {
  RecordingHost h;
  Party party(&h);
  h.archiveStatus["titlepsp.arc"] = kFiFailed;
  // No button is scripted, so the failed load itself has to end the module.
  PartyMain(party);
  EXPECT_TRUE(h.Traced("cannot load titlepsp.arc"));
  EXPECT_TRUE(h.Traced("PartyEnd"));
}

TEST(Party, AToolWhoseArchiveFailsReturnsToTheTitle) {
  RecordingHost h;
  Party party(&h);
  h.archiveStatus["bombpsp.arc"] = kFiFailed;
  h.Press(kFiLeft);
  h.Press(kFiCircle);  // the bomb
  h.Press(kFiCross);   // the title again: leave
  PartyMain(party);
  EXPECT_TRUE(h.Traced("cannot load bombpsp.arc"));
  EXPECT_TRUE(h.Traced("party: back to the title"));
  EXPECT_TRUE(h.Traced("PartyEnd"));
  for (int i = 6; i < kSeEntries; ++i) EXPECT_EQ(party.seTable[i], -1);
}

}  // namespace
