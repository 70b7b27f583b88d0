// The item select without a world: what each row of each box set writes into the challenge item
// record, the cursor's wrap and key repeat, which row's boxes play, the record written after the
// slide-out whether decided or cancelled, and where the run loop goes next.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuitemselect.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

using Record = std::array<std::int32_t, kItemRecordWords>;
constexpr std::uint32_t kUp = kMenuPadUp, kDown = kMenuPadDown, kCircle = kMenuPadCircle, kCross = kMenuPadCross;
using menu_steps::kFrame;
using menu_steps::Tap;

Record RecordOf(int set, int row) {
  Record r{};
  ItemSelectRecordOf(set, row, r.data());
  return r;
}

Record Written() {
  Record r{};
  for (int w = 0; w < kItemRecordWords; ++w) r[std::size_t(w)] = ChallengeItemRecord[w];
  return r;
}

class ItemSelect : public testing::Test {
 protected:
  void SetUp() override {
    for (std::int32_t& w : ChallengeItemRecord) w = -7;  // not written yet
  }
  static void Enter(kra_menuItemSelect& s, int mode = 0) {
    s.Init(nullptr, mode);
    menu_steps::Enter(s, s.m_Phase);
  }
  // Frames until the screen is done, at most `limit`.
  static int Leave(kra_menuItemSelect& s, int limit = 200) {
    int frames = 0;
    while (!s.m_Done && frames < limit) s.Update(0, 0, kFrame), ++frames;
    return frames;
  }
  static std::vector<int> Playing(const kra_menuItemSelect& s) { return {s.m_Playing, s.m_Playing + kItemBoxes}; }
};

TEST_F(ItemSelect, EachRowOfEachSetGivesItsRecord) {
  struct Case {
    int set, row;
    Record record;
  };
  const Case cases[] = {
      {0, 0, {1, 3, 4, 0, 0, 1, 0, 0, 1}}, {0, 1, {1, 3, 4, 3, 1, 0, 0, 0, 0}}, {0, 2, {1, 6, 1, 0, 0, 0, 1, 0, 2}},
      {1, 0, {1, 3, 4, 0, 0, 1, 0, 0, 1}}, {2, 2, {1, 6, 1, 0, 0, 0, 1, 0, 2}},
      // Set 3 has kind-0 boxes where the others have kind 1.
      {3, 0, {1, 6, 1, 0, 0, 1, 0, 0, 1}}, {3, 1, {1, 6, 1, 3, 1, 0, 0, 0, 0}}, {3, 2, {1, 6, 1, 0, 0, 0, 1, 0, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordOf(c.set, c.row), c.record) << "set " << c.set << " row " << c.row;
}

TEST_F(ItemSelect, ChallengeModesPickTheirBoxSet) {
  const int expected[] = {0, 1, 1, 1, 0, 0};  // modes 0..3, then 4 (no challenge) and -1
  const int modes[] = {0, 1, 2, 3, 4, -1};
  for (int i = 0; i < 6; ++i) {
    kra_menuItemSelect s;
    s.Init(nullptr, modes[i]);
    EXPECT_EQ(s.m_Set, expected[i]) << "mode " << modes[i];
    for (int box = 0; box < kItemBoxes; ++box) {
      EXPECT_EQ(s.m_Kind[box], ItemSelectKind(expected[i], box));
      EXPECT_EQ(s.m_Amount[box], ItemSelectAmount(expected[i], box));
    }
  }
}

TEST_F(ItemSelect, CursorWrapsAndOnlyItsRowPlays) {
  kra_menuItemSelect s;
  s.Init(nullptr, 0);
  EXPECT_EQ(Playing(s), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0})) << "row 0 plays from the start";
  Tap(s, kDown);
  EXPECT_EQ(s.GetItem(), 0) << "no input while the guide slides in";
  menu_steps::Enter(s, s.m_Phase);
  struct Step {
    std::uint32_t button;
    int row;
  };
  for (const Step& step : {Step{kUp, 2}, Step{kDown, 0}, Step{kDown, 1}, Step{kDown, 2}, Step{kDown, 0}}) {
    s.m_Sound = 0;
    Tap(s, step.button);
    EXPECT_EQ(s.GetItem(), step.row);
    EXPECT_EQ(s.m_Sound, kItemSoundCursor);
    std::vector<int> playing(kItemBoxes, 0);
    for (int slot = 3 * step.row; slot < 3 * step.row + 3; ++slot) playing[std::size_t(slot)] = 1;
    EXPECT_EQ(Playing(s), playing) << "row " << step.row;
  }
}

// A held direction steps at once, 16 frames later and every 4 frames after that.
TEST_F(ItemSelect, HeldDirectionRepeats) {
  kra_menuItemSelect s;
  Enter(s);
  std::vector<int> steps;
  for (int frame = 1; frame <= 26; ++frame) {
    const int before = s.GetItem();
    s.Update(kDown, frame == 1 ? kDown : 0, kFrame);
    if (s.GetItem() != before) steps.push_back(frame);
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 17, 21, 25}));
}

// The record is written once the guide has slid out, for the row under the cursor, decided or not.
TEST_F(ItemSelect, RecordWrittenAfterTheSlideOutEitherWay) {
  struct Case {
    std::uint32_t button;
    int downs, decided, sound;
  };
  for (const Case& c : {Case{kCircle, 1, 1, kItemSoundDecide}, Case{kCross, 2, 0, kItemSoundCancel}}) {
    for (std::int32_t& w : ChallengeItemRecord) w = -7;
    kra_menuItemSelect s;
    Enter(s);
    for (int i = 0; i < c.downs; ++i) Tap(s, kDown);
    s.m_Sound = 0;
    s.Update(c.button, c.button, kFrame);
    EXPECT_EQ(s.m_Sound, c.sound);
    EXPECT_EQ(s.m_Phase, 2);
    EXPECT_EQ(ChallengeItemRecord[0], -7) << "nothing written while the guide leaves";
    Tap(s, kUp);
    EXPECT_EQ(s.GetItem(), c.downs) << "the cursor stays while leaving";
    EXPECT_LT(Leave(s), 200);
    EXPECT_EQ(s.IsDecide(), c.decided);
    EXPECT_EQ(s.m_SlidePos, kMenuGuideOut);
    EXPECT_EQ(Written(), RecordOf(0, c.downs)) << "button " << c.button;
  }
}

TEST_F(ItemSelect, RunLoopDecision) {
  struct Case {
    bool decided;
    int mode, state, modeAfter;
  };
  const Case cases[] = {{true, 0, kMenuChallengeBattle, 0}, {true, 2, kMenuChallengeBattle, 2},
                        {false, 0, kMenuChara1, 0},          {false, 1, kMenuChara2, 1},
                        {false, 2, kMenuChallenge, 4}};
  for (const Case& c : cases) {
    kra_menu menu;
    menu.m_ChallengeMode = c.mode;
    ItemSelectDecide(menu, c.decided);
    EXPECT_EQ(menu.m_State, c.state) << "decided " << c.decided << " mode " << c.mode;
    EXPECT_EQ(menu.m_ChallengeMode, c.modeAfter);
  }
}

}  // namespace
