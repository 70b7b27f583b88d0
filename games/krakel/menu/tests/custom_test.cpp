// The customization screen without a world, over the game data: which parts a hero may choose
// (the stock counted per kind, which the colour variants share), the cursors moved to a choosable
// part, every take-off and put-on path with its stock and slot effects, the return of a part at
// the kind's limit, the three frames between the halves of a change, the save window and leaving.
#include <gtest/gtest.h>

#include <vector>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menucustom.h"
#include "games/krakel/menu/kra_menucustom_sheet.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

constexpr std::uint32_t kUp = kMenuPadUp, kDown = kMenuPadDown, kLeft = kMenuPadLeft, kRight = kMenuPadRight;
constexpr std::uint32_t kCircle = kMenuPadCircle, kCross = kMenuPadCross, kTriangle = 0x1000;
using menu_steps::kFrame;
using menu_steps::Tap;

void SetStock(int kind, int count) { gGameData.partStock[kind] = std::int8_t(count); }

class Customize : public menu_steps::NewGameTest {
 protected:
  static void Enter(kra_menuCustom& s) {
    s.Init(nullptr);
    s.m_Save = [](vlib::graphics::v3dWorld*) {
      ++saves;
      return 0;
    };
    menu_steps::Enter(s, s.m_Phase);
  }
  // Frames with nothing pressed until the change in progress has been put on.
  static void Settle(kra_menuCustom& s) {
    for (int i = 0; i < 10 && s.m_Changing; ++i) s.Update(0, 0, kFrame);
    ASSERT_EQ(s.m_Changing, 0);
  }
  // The parts row of screen hero `hero`, its cursor on `id`, and a decide there.
  static void DecideOn(kra_menuCustom& s, int hero, int id) {
    while (s.m_CharaCursor != hero) Tap(s, kRight);
    Tap(s, kDown);
    ASSERT_EQ(s.m_Row, 1);
    s.m_PartsCursor[hero] = id;
    Tap(s, kCircle);
    Settle(s);
  }
  static inline int saves = 0, frames = 0, framesAtSave = 0;
};

TEST_F(Customize, TablesAndChoosableParts) {
  const int colour[kCusHeroes] = {1, 3, 5, 2, 4}, data[kCusHeroes] = {0, 1, 3, 2, 4};
  for (int h = 0; h < kCusHeroes; ++h) {
    EXPECT_EQ(CusHeroColour(h), colour[h]);
    EXPECT_EQ(CusHeroData(h), data[h]);
  }
  // The owner label drawn for a part: "ＡＬＬ" for any hero's, else its hero's name.
  EXPECT_STREQ(kCusOwnerLabel[CusOwnerCode(1)], "ＡＬＬ");
  EXPECT_STREQ(kCusOwnerLabel[CusOwnerCode(33)], "ブルーkrakler");
  EXPECT_STREQ(kCusOwnerLabel[CusOwnerCode(38)], "グリーンkrakler");
  EXPECT_STREQ(CusPartCaption(0), "何も身に付けていない状態に戻ります。");
  EXPECT_STREQ(CusPartCaption(30), "ポップでキュートなZUVEちゃんに変身。");
  EXPECT_STREQ(CusPartCaption(40), "コケティッシュ度アップです。");
  const int none[kGameDataSlots] = {0, 0, 0};
  // Nothing in stock: only the default entry, and what the hero wears.
  EXPECT_TRUE(CusChoosable(0, 0, none));
  EXPECT_FALSE(CusChoosable(0, 1, none));
  const int afro[kGameDataSlots] = {1, 0, 0};
  EXPECT_TRUE(CusChoosable(0, 1, afro));
  EXPECT_EQ(CusStepToChoosable(0, 2, 1, afro), 0) << "right past the worn part wraps to the default entry";
  EXPECT_EQ(CusStepToChoosable(0, 40, -1, afro), 1);
  // One afro in stock: every hero may take its own colour's, none another's.
  SetStock(0, 1);
  EXPECT_TRUE(CusChoosable(0, 1, none));
  EXPECT_TRUE(CusChoosable(1, 2, none)) << "blue's variant";
  EXPECT_FALSE(CusChoosable(0, 2, none)) << "red may not wear blue's";
  SetStock(7, 1);  // kind of part 32, red's own
  EXPECT_TRUE(CusChoosable(0, 32, none));
  EXPECT_FALSE(CusChoosable(1, 32, none));
}

TEST_F(Customize, TheLastOfAKindMovesTheOtherHeroesCursorsDown) {
  SetStock(0, 1);  // one afro for all
  kra_menuCustom s;
  Enter(s);
  s.m_PartsCursor[1] = 2;  // blue's cursor on blue's afro
  DecideOn(s, 0, 1);       // red takes the last afro
  EXPECT_EQ(GameDataGetPartsStock(0), 0);
  EXPECT_EQ(GameDataGetCustomSlot(0, 0), 1);
  const int blueWears[kGameDataSlots] = {0, 0, 0};
  EXPECT_FALSE(CusChoosable(1, 2, blueWears));
  Tap(s, kUp);  // back to the hero row
  Tap(s, kRight);
  ASSERT_EQ(s.m_CharaCursor, 1);
  EXPECT_EQ(s.m_PartsCursor[1], 0) << "moved down to the default entry";
  // Held right on the parts row: a step at once, one 16 frames later, then every four, visiting
  // only the parts this hero may choose.
  SetStock(1, 1), SetStock(2, 1), SetStock(3, 1);
  Tap(s, kDown);
  std::vector<int> seen;
  for (int f = 0; f < 21; ++f) {
    const int before = s.PartsCursor();
    s.Update(kRight, f == 0 ? kRight : 0, kFrame);
    if (s.PartsCursor() != before) seen.push_back(f), seen.push_back(s.PartsCursor());
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 7, 16, 12, 20, 17})) << "frame, then the part reached";
}

// Each path through the two halves of a change, from what red wears and the stock, to what red
// wears and the stock afterwards.
TEST_F(Customize, TakeOffAndPutOnPaths) {
  struct Case {
    const char* what;
    int head, body, whole;     // worn before
    int stock[3];              // kinds 0 (afro), 7 (part 32), 2 (carton) before
    int cursor;                // the decide's part
    int headAfter, bodyAfter, wholeAfter;
    int stockAfter[3];
  };
  const Case cases[] = {
      {"afro on", 0, 0, 0, {2, 0, 0}, 1, 1, 0, 0, {1, 0, 0}},
      {"the worn afro off, more in stock", 1, 0, 0, {1, 0, 0}, 1, 0, 0, 0, {2, 0, 0}},
      {"the worn afro off, none in stock", 1, 0, 0, {0, 0, 0}, 1, 0, 0, 0, {1, 0, 0}},
      {"an afro over a whole costume returns it", 0, 0, 11, {1, 0, 0}, 1, 1, 0, 0, {0, 0, 1}},
      {"a body costume over a whole costume returns it", 0, 0, 11, {0, 1, 0}, 32, 0, 32, 0, {0, 0, 1}},
      {"a body costume keeps the afro", 1, 0, 0, {0, 1, 0}, 32, 1, 32, 0, {0, 0, 0}},
      {"a whole costume returns the afro and the body costume", 1, 32, 0, {0, 0, 1}, 11, 0, 0, 11, {1, 1, 0}},
      {"the default entry takes everything off", 1, 32, 0, {0, 0, 0}, 0, 0, 0, 0, {1, 1, 0}},
      {"the default entry takes a whole costume off", 0, 0, 11, {0, 0, 0}, 0, 0, 0, 0, {0, 0, 1}},
      {"a part neither worn nor in stock does nothing", 0, 32, 0, {0, 0, 0}, 1, 0, 32, 0, {0, 0, 0}},
  };
  const int kinds[3] = {0, 7, 2};
  for (const Case& c : cases) {
    InitializeGameData();
    for (int id : {c.head, c.body, c.whole})
      if (id != 0) GameDataSetCustomSlot(0, id);
    for (int k = 0; k < 3; ++k) SetStock(kinds[k], c.stock[k]);
    kra_menuCustom s;
    Enter(s);
    DecideOn(s, 0, c.cursor);
    EXPECT_EQ(GameDataGetCustomSlot(0, 0), c.headAfter) << c.what;
    EXPECT_EQ(GameDataGetCustomSlot(0, 1), c.bodyAfter) << c.what;
    EXPECT_EQ(GameDataGetCustomSlot(0, 2), c.wholeAfter) << c.what;
    EXPECT_EQ(s.m_EquipHead[0], c.headAfter) << c.what << ": the working copy follows";
    EXPECT_EQ(s.m_EquipBody[0], c.bodyAfter) << c.what;
    EXPECT_EQ(s.m_EquipAll[0], c.wholeAfter) << c.what;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(GameDataGetPartsStock(kinds[k]), c.stockAfter[k]) << c.what << ", kind " << kinds[k];
  }
}

// Taking off a part when its kind is at the limit of stock and worn together (8) keeps the part:
// its slot is cleared before it goes back. Gains still keep the limit.
TEST_F(Customize, ATakenOffPartIsKeptAtTheKindsLimit) {
  for (int stock : {6, 7}) {
    InitializeGameData();
    GameDataSetCustomSlot(0, 1);
    SetStock(0, stock);
    CusReturnPart(0, 1);
    EXPECT_EQ(GameDataGetCustomSlot(0, 0), 0);
    EXPECT_EQ(GameDataGetPartsStock(0), stock + 1) << "with " << stock + 1 << " of the kind";
  }
  // Through the screen: green wears its afro (id 4) with seven more in stock.
  InitializeGameData();
  GameDataSetCustomSlot(3, 4);
  SetStock(0, 7);
  kra_menuCustom s;
  Enter(s);
  DecideOn(s, 2, 4);
  EXPECT_EQ(GameDataGetPartsStock(0), 8);
  GameDataAddCustomParts(0);
  EXPECT_EQ(GameDataGetPartsStock(0), 8) << "a gain past the limit is refused";
}

TEST_F(Customize, ChangeWaitsThreeFramesAndHoldsTheCursors) {
  GameDataSetCustomSlot(0, 1);
  SetStock(0, 1), SetStock(2, 1);
  kra_menuCustom s;
  Enter(s);
  Tap(s, kDown);
  s.m_PartsCursor[0] = 11;
  s.Update(kCircle, kCircle, kFrame);
  EXPECT_EQ(s.m_Changing, 1);
  EXPECT_EQ(GameDataGetCustomSlot(0, 0), 0) << "the afro is off at once";
  EXPECT_EQ(GameDataGetPartsStock(0), 2);
  EXPECT_EQ(GameDataGetCustomSlot(0, 2), 0) << "the costume not on yet";
  s.Update(kRight, kRight, kFrame);
  EXPECT_EQ(s.PartsCursor(), 11) << "the parts cursor held";
  s.Update(kMenuPadL, 0, kFrame);
  EXPECT_EQ(s.m_Turn[0], 0.0f) << "no turning";
  EXPECT_EQ(s.m_Changing, 1);
  s.Update(kTriangle, kTriangle, kFrame);
  EXPECT_EQ(s.m_ZoomNormal, 0) << "the zoom still toggles";
  EXPECT_EQ(s.m_Changing, 0) << "put on in the third frame";
  EXPECT_EQ(GameDataGetCustomSlot(0, 2), 11);
  EXPECT_EQ(GameDataGetPartsStock(2), 0);
  s.Update(kCircle, kCircle, kFrame);  // the worn costume off: nothing to put on, no wait
  EXPECT_EQ(s.m_Changing, 0);
  EXPECT_EQ(GameDataGetPartsStock(2), 1);
  s.Update(kCircle, kCircle, kFrame);  // and on again
  ASSERT_EQ(s.m_Changing, 1);
  s.Update(kUp, kUp, kFrame);
  EXPECT_EQ(s.m_Row, 0) << "the row moves while a change waits";
  s.Update(kRight, kRight, kFrame);
  EXPECT_EQ(s.m_CharaCursor, 0) << "the hero cursor does not";
  // L turns by the vertical blanks of the frame.
  s.Update(kMenuPadL, 0, kFrame);
  EXPECT_EQ(s.m_Turn[0], -float(kFrame));
}

TEST_F(Customize, SaveKeepsTheScreenAndLeavingGoesToTheOptions) {
  kra_menuCustom s;
  saves = frames = framesAtSave = 0;
  s.Init(nullptr, [](void*) { ++frames; }, nullptr);
  s.m_Save = [](vlib::graphics::v3dWorld*) {
    ++saves;
    framesAtSave = frames;
    return 0;
  };
  menu_steps::Enter(s, s.m_Phase);
  frames = 0;
  Tap(s, kUp);
  ASSERT_EQ(s.m_Row, 2) << "up from the hero row wraps to the commands";
  Tap(s, kRight);
  ASSERT_EQ(s.GetWinCursor(), 1);
  Tap(s, kCircle);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(framesAtSave, kCusSaveFadeFrames) << "nine frames of fading out before the save";
  EXPECT_EQ(frames, 2 * kCusSaveFadeFrames) << "and nine of fading in after it";
  EXPECT_EQ(s.IsEnd(), 1);
  EXPECT_EQ(s.m_Window, 0);
  EXPECT_EQ(s.m_Phase, 1) << "a save does not end the screen";
  Tap(s, kLeft);
  Tap(s, kCircle);
  ASSERT_EQ(s.m_Window, 1);
  Tap(s, kCross);
  EXPECT_EQ(s.m_Window, 0);
  EXPECT_EQ(s.m_Phase, 1);
  Tap(s, kCircle);
  Tap(s, kCircle);
  EXPECT_EQ(s.m_Phase, 2);
  for (int i = 0; i < 100 && !s.m_End; ++i) s.Update(0, 0, kFrame);
  EXPECT_EQ(s.m_End, 1);
  EXPECT_EQ(s.GetWinCursor(), 0);
  struct Case {
    bool ended;
    int cursor, state;
  };
  for (const Case& c : {Case{false, 1, kMenuOption}, Case{true, 0, kMenuOption}, Case{true, 1, kMenuCustom}}) {
    kra_menu menu;
    menu.m_State = kMenuCustom;
    CustomDecide(menu, c.ended, c.cursor);
    EXPECT_EQ(menu.m_State, c.state) << c.ended << " " << c.cursor;
  }
}

TEST_F(Customize, PreviewPositionsByHeroAndWholeCostume) {
  struct Case {
    int hero, whole;
    bool normal;
    float at[3];
  };
  const Case cases[] = {{0, 0, true, {-160, 170, 410}},   {3, 0, false, {-110, 250, 250}},
                        {2, 0, true, {-150, 210, 400}},   {0, 12, true, {-210, 80, 700}},
                        {1, 27, true, {-700, 710, 2900}}, {1, 30, false, {-390, 910, 1650}},
                        {3, 35, false, {-230, 760, 700}}, {4, 39, true, {-150, 170, 400}}};
  for (const Case& c : cases) {
    float at[3];
    CusPreviewPosition(c.hero, c.whole, c.normal, at);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(at[i], c.at[i]) << c.hero << " " << c.whole << " " << c.normal;
  }
  EXPECT_STREQ(CusPartMotion(13), "men_cus_db_m01.qms.qmm");
  EXPECT_STREQ(CusPartMotion(36), "men_yel_m13.qms.qmm");
  EXPECT_EQ(CusPartMotion(1), nullptr);
}

}  // namespace
