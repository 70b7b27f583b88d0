#include <gtest/gtest.h>

#include <initializer_list>

#include "table/shogi/game/setup_flow.h"

namespace shogi {
namespace {

using K = SetupKey;

void Press(SetupFlow& f, std::initializer_list<K> keys) {
  for (K k : keys) f.Press(k);
}

TEST(Setup, QuickGameGoesToTheConfirmationAgainstReiko) {
  SetupFlow f;
  f.FadedIn();
  ASSERT_EQ(f.GetPage(), SetupFlow::kGameKind);
  // Quick game (item 0), character 2.
  Press(f, {K::kCircle, K::kRight, K::kRight, K::kCircle});
  ASSERT_EQ(f.GetPage(), SetupFlow::kConfirm);
  const MatchOptions& v = f.Values();
  EXPECT_EQ(v[kOptMode], 1);
  EXPECT_EQ(v[kOptOwnCharacter], 2);
  EXPECT_EQ(v[kOptOpponentCharacter], 3);
  EXPECT_STREQ(kCharacterNames[v[kOptOpponentCharacter]], "レイコ");
  EXPECT_EQ(LevelStars(v[kOptOpponentCharacter]), "★★★★");
  EXPECT_EQ(v[kOptAutoPromote], 1);
  EXPECT_EQ(v[kOptUndoCount], 0);
  f.Press(K::kCircle);
  EXPECT_EQ(f.GetResult(), 3);
  f.FadedOut();
  EXPECT_EQ(f.GetPage(), SetupFlow::kFinished);
  EXPECT_EQ(f.Values()[kOptUndoCount], 0);
}

// The take-back row's page values none, once, three and five times are stored as counts.
TEST(Setup, TakeBackPageValuesBecomeCounts) {
  const int counts[4] = {0, 1, 3, 5};
  for (int page = 0; page < 4; ++page) {
    SetupFlow f;
    f.FadedIn();
    // Custom game, character 0, opponent 7 (left wraps), then the take-back row (5).
    Press(f, {K::kDown, K::kCircle, K::kCircle, K::kLeft, K::kCircle});
    ASSERT_EQ(f.GetPage(), SetupFlow::kOptions);
    EXPECT_EQ(f.Values()[kOptOpponentCharacter], 7);
    for (int i = 0; i < 5; ++i) f.Press(K::kDown);
    ASSERT_EQ(f.RowCursor(), 5);
    EXPECT_EQ(f.RowWindow(), 4);
    // The custom default is "３回" (page value 2).
    EXPECT_EQ(f.ValueCursor(), 2);
    for (int i = 0; i < 3; ++i) f.Press(K::kLeft);
    for (int i = 0; i < page; ++i) f.Press(K::kRight);
    Press(f, {K::kCircle, K::kCircle});
    ASSERT_EQ(f.GetPage(), SetupFlow::kLeavingToMatch);
    f.FadedOut();
    EXPECT_EQ(f.Values()[kOptUndoCount], counts[page]) << page;
  }
}

TEST(Setup, CursorsStopAtTheEnds) {
  SetupFlow f;
  f.FadedIn();
  Press(f, {K::kDown, K::kCircle, K::kCircle, K::kCircle});
  ASSERT_EQ(f.GetPage(), SetupFlow::kOptions);
  // Row 0 (turn) has three values: right twice more than there are keeps the last.
  for (int i = 0; i < 5; ++i) f.Press(K::kRight);
  EXPECT_EQ(f.Values()[kOptSide], 2);
  for (int i = 0; i < 9; ++i) f.Press(K::kDown);
  EXPECT_EQ(f.RowCursor(), 5);
  for (int i = 0; i < 9; ++i) f.Press(K::kUp);
  EXPECT_EQ(f.RowCursor(), 0);
  EXPECT_EQ(f.RowWindow(), 0);
  for (int i = 0; i < 3; ++i) f.Press(K::kDown);
  for (int i = 0; i < 12; ++i) f.Press(K::kRight);
  EXPECT_EQ(f.Values()[kOptOwnHandicap], 9);
}

TEST(Setup, CrossWalksBackAndBackLeavesForTheTitle) {
  SetupFlow f;
  f.FadedIn();
  Press(f, {K::kDown, K::kCircle, K::kCircle, K::kCircle});
  ASSERT_EQ(f.GetPage(), SetupFlow::kOptions);
  f.Press(K::kCross);
  EXPECT_EQ(f.GetPage(), SetupFlow::kOpponent);
  f.Press(K::kCross);
  EXPECT_EQ(f.GetPage(), SetupFlow::kOwnCharacter);
  f.Press(K::kCross);
  EXPECT_EQ(f.GetPage(), SetupFlow::kGameKind);
  // The cross does nothing on the kind menu; its third item goes back.
  f.Press(K::kCross);
  EXPECT_EQ(f.GetPage(), SetupFlow::kGameKind);
  Press(f, {K::kDown, K::kDown, K::kDown, K::kCircle});
  EXPECT_EQ(f.GetPage(), SetupFlow::kLeavingToTitle);
  EXPECT_EQ(f.GetResult(), 2);
  f.FadedOut();
  EXPECT_EQ(f.GetPage(), SetupFlow::kFinished);
}

}  // namespace
}  // namespace shogi
