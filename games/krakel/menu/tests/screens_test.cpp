// The options and records screens' logic without a world: the options' item list and sub-menu
// (cursor wrap and repeat, cross, the sub-menu's slide and dimming), the records' pages and scroll,
// and what the records read of the game data, held to what they can show.
#include <gtest/gtest.h>

#include <climits>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menudata.h"
#include "games/krakel/menu/kra_menuoption.h"
#include "games/krakel/menu/menu_run.h"
#include "games/krakel/menu/tests/screen_steps.h"

namespace {

constexpr std::uint32_t kUp = kMenuPadUp, kDown = kMenuPadDown, kCircle = kMenuPadCircle, kCross = kMenuPadCross;
using menu_steps::kFrame;
using menu_steps::Tap;

// The phase goes to the helper by reference, so its loop sees each change that Update makes. The
// helper's ASSERT ends only the helper: after 100 frames without phase 1 the failure is recorded
// and the calling test runs on.
template <typename Screen>
void Enter(Screen& s) {
  menu_steps::Enter(s, s.m_Phase);
}

}  // namespace

TEST(MenuOption, ItemListWrapsAndCrossDoesNothing) {
  kra_menuOption o;
  o.Init(nullptr, nullptr, nullptr);
  // Pressed before Enter on purpose: the screen is still in phase 0 and must ignore the button.
  Tap(o, kCircle);
  EXPECT_EQ(o.m_Phase, 0) << "no input while the guide slides in";
  Enter(o);
  Tap(o, kUp);
  EXPECT_EQ(o.m_Cursor, 4) << "up from the first item wraps to the last";
  Tap(o, kDown);
  EXPECT_EQ(o.m_Cursor, 0);
  Tap(o, kCross);
  EXPECT_EQ(o.m_Phase, 1);
  EXPECT_EQ(o.IsDecide(), 0) << "cross on the list leaves nothing";
  // Held down: a step at once, one 16 frames later, then every 4 frames.
  int steps = 0, last = o.m_Cursor;
  // The first argument is what is held, the second what is newly pressed, so only frame 0 carries
  // the press. The steps fall on frames 0, 16 and 20; the next would come at frame 24, just past
  // the loop, which leaves three steps and the cursor going from 0 to 3.
  for (int f = 0; f < 24; ++f) {
    o.Update(kDown, f == 0 ? kDown : 0, kFrame);
    if (o.m_Cursor != last) ++steps, last = o.m_Cursor;
  }
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(o.m_Cursor, 3);
}

TEST(MenuOption, ChoicesLeaveWithTheirItem) {
  // Item 3 is left out because it opens the sub-menu instead of ending the screen. Each item gets
  // a fresh screen, so the cursor starts at 0 and as many downs as the item's number reach it.
  for (int item : {0, 1, 2, 4}) {
    kra_menuOption o;
    o.Init(nullptr, nullptr, nullptr);
    Enter(o);
    for (int i = 0; i < item; ++i) Tap(o, kDown);
    Tap(o, kCircle);
    // The cap turns a screen that never finishes into a failed expectation instead of an endless
    // loop.
    for (int i = 0; i < 100 && !o.m_Done; ++i) o.Update(0, 0, kFrame);
    EXPECT_TRUE(o.m_Done) << item;
    EXPECT_EQ(o.IsDecide(), 1) << item;
    EXPECT_EQ(o.GetSelect(), item);
  }
}

// m_SubMode runs through 0 closed, 1 sliding open, 2 open and 3 sliding shut, then back to 0.
TEST(MenuOption, SubMenuOpensDimmedAndCrossClosesIt) {
  kra_menuOption o;
  o.Init(nullptr, nullptr, nullptr);
  Enter(o);
  for (int i = 0; i < 3; ++i) Tap(o, kDown);
  // A single Update rather than Tap, whose release frame would already move the slide before mode
  // 1 is checked and the frames are counted.
  o.Update(kCircle, kCircle, kFrame);
  EXPECT_EQ(o.m_SubMode, 1);
  int frames = 0;
  while (o.m_SubMode == 1 && frames < 100) o.Update(0, 0, kFrame), ++frames;
  EXPECT_EQ(o.m_SubMode, 2);
  EXPECT_EQ(o.m_SubCursor, 0);
  // The frames spent sliding count towards the seven: after a slide of 5 frames two more run,
  // after one of 7 or more none.
  for (int i = 0; i < 7 - frames; ++i) o.Update(0, 0, kFrame);
  EXPECT_FLOAT_EQ(o.m_MainBright, 0.3f) << "dimmed within 7 frames";
  EXPECT_FLOAT_EQ(o.m_MainPos, 0.0f);
  EXPECT_FLOAT_EQ(o.m_SubPos, 0.0f);
  Tap(o, kUp);
  EXPECT_EQ(o.m_SubCursor, 2) << "wraps";
  Tap(o, kCross);
  // The sub-menu's cursor is dropped as soon as cross is taken, while the sub-menu is still
  // sliding shut.
  EXPECT_EQ(o.m_SubCursor, -1);
  frames = 0;
  while (o.m_SubMode == 3 && frames < 200) o.Update(0, 0, kFrame), ++frames;
  EXPECT_EQ(o.m_SubMode, 0);
  for (int i = 0; i < 7 - frames; ++i) o.Update(0, 0, kFrame);
  EXPECT_FLOAT_EQ(o.m_MainBright, 1.0f) << "bright again within 7 frames";
  EXPECT_FLOAT_EQ(o.m_MainPos, 40.0f);
  EXPECT_FLOAT_EQ(o.m_SubPos, 124.0f);
  EXPECT_EQ(o.m_Cursor, 3) << "back on the game-data item";
  EXPECT_EQ(o.IsDecide(), 0);
}

// MenuSlide changes both position and speed through its arguments and returns true on arrival,
// when it also restores the speed. The loop samples the speed only after calls that return false,
// so the restored 12 never hides the slowing down.
TEST(MenuSlide, DeceleratesNearTheEndAndStopsThere) {
  float pos = 216.0f, speed = 12.0f;
  int frames = 0;
  float slowest = speed;
  while (!MenuSlide(pos, speed, 0.0f, 1) && frames < 300) ++frames, slowest = std::min(slowest, speed);
  EXPECT_FLOAT_EQ(pos, 0.0f);
  EXPECT_FLOAT_EQ(speed, 12.0f) << "ready for the next slide";
  EXPECT_LT(slowest, 12.0f);
  EXPECT_GE(slowest, 1.0f);
  EXPECT_TRUE(MenuSlide(pos, speed, 0.0f, kFrame)) << "already there";
  while (!MenuSlide(pos, speed, 216.0f, 1) && frames < 600) ++frames;
  EXPECT_FLOAT_EQ(pos, 216.0f);
}

TEST(MenuData, PagesScrollAndLeaving) {
  InitializeGameData();
  gGameData.ante[0] = gGameData.ante[2] = 9;
  kra_menuData d;
  d.Init(nullptr);
  // The OR is 0 only when all three wagers are 0, so one check covers them.
  EXPECT_EQ(gGameData.ante[0] | gGameData.ante[1] | gGameData.ante[2], 0) << "opening clears the wagers";
  Tap(d, kMenuPadL);
  EXPECT_EQ(d.m_Page, 1) << "L turns the page while the guide slides in too";
  Tap(d, kMenuPadL);
  Enter(d);
  // L alone would turn the page here; pressed in the same frame as circle it must not.
  d.Update(kMenuPadL | kCircle, kMenuPadL | kCircle, kFrame);
  EXPECT_EQ(d.m_Page, 0) << "not with circle";
  EXPECT_EQ(d.m_LeaveRequest, 0) << "circle on the battle record chooses nothing";
  Tap(d, kMenuPadL);
  Tap(d, kUp);
  EXPECT_EQ(d.m_Scroll, 0) << "held at the top";
  for (int i = 0; i < 15; ++i) Tap(d, kDown);
  EXPECT_EQ(d.m_Scroll, kRecordsScrollMax) << "held at the last four kinds";
  Tap(d, kMenuPadL);
  Tap(d, kDown);
  EXPECT_EQ(d.m_Scroll, kRecordsScrollMax) << "no scroll on the first page";
  // Cross wins over L in the same frame. The phase is still 1 right after this Update, so the loop
  // below has to run the leaving frames before m_Done is set.
  d.Update(kCross | kMenuPadL, kCross | kMenuPadL, kFrame);
  EXPECT_EQ(d.m_Page, 0) << "not with cross";
  EXPECT_EQ(d.m_Phase, 1) << "leaving starts the next frame";
  for (int i = 0; i < 100 && !d.m_Done; ++i) d.Update(0, 0, kFrame);
  EXPECT_TRUE(d.m_Done);
  EXPECT_EQ(d.IsDecide(), 0);
  EXPECT_EQ(d.GetSelect(), 1);
}

// Where the records lead: circle on the collection to the customization, cross from either page
// back to the options.
TEST(MenuData, CollectionLeadsToTheCustomization) {
  const struct {
    int page;
    std::uint32_t button;
    int decided, select, next;
  } cases[] = {{1, kCircle, 1, kRecordsToCustom, kMenuCustom},
               {1, kCross, 0, 1, kMenuOption},
               {0, kCross, 0, 1, kMenuOption}};
  for (const auto& c : cases) {
    InitializeGameData();
    kra_menuData d;
    d.Init(nullptr);
    Enter(d);
    // The screen opens on page 0, the battle record, so one L reaches the collection.
    if (c.page == 1) Tap(d, kMenuPadL);
    Tap(d, c.button);
    for (int i = 0; i < 100 && !d.m_Done; ++i) d.Update(0, 0, kFrame);
    ASSERT_TRUE(d.m_Done) << "page " << c.page << " button " << c.button;
    EXPECT_EQ(d.IsDecide(), c.decided) << "page " << c.page << " button " << c.button;
    EXPECT_EQ(d.GetSelect(), c.select) << "page " << c.page << " button " << c.button;
    kra_menu menu;
    DataDecide(menu, d.IsDecide() != 0, d.GetSelect());
    EXPECT_EQ(menu.m_State, c.next) << "page " << c.page << " button " << c.button;
  }
  kra_menu menu;
  // No button case above gives a decided choice of kRecordsToOptions, so it is handed to
  // DataDecide directly.
  DataDecide(menu, true, kRecordsToOptions);
  EXPECT_EQ(menu.m_State, kMenuOption);
}

TEST(MenuData, ReadersHoldToWhatTheyShow) {
  InitializeGameData();
  EXPECT_EQ(RecordsClears(0), 0);
  EXPECT_EQ(RecordsClears(1), 0);
  // This asks for 10 x 15 = 150 clears, more than the records count; the two totals must still
  // stop at 25 and 50.
  for (int area = 0; area < 10; ++area)
    for (int stage = 0; stage < 15; ++stage) GameDataSetStageClear(stage, area);
  EXPECT_EQ(RecordsClears(0), 25);
  EXPECT_EQ(RecordsClears(1), 50);
  const struct {
    std::int32_t wins, losses;
    int battles, shownWins, shownLosses;
  } counts[] = {{3, 4, 7, 3, 4},
                {999999, 1, 999999, 999999, 1},
                {INT32_MAX, INT32_MAX, 999999, 999999, 999999},  // summed without wrapping
                {-5, 2, 2, 0, 2}};
  for (const auto& c : counts) {
    gGameData.vsWins = c.wins;
    gGameData.vsLosses = c.losses;
    // The sum is held to 0 to 999999 like the single counts: 999999 + 1 shows 999999, and -5 with
    // 2 shows 2, not -3, because a negative count is taken as 0 before adding.
    EXPECT_EQ(RecordsBattles(), c.battles) << c.wins << " " << c.losses;
    EXPECT_EQ(RecordsCount(c.wins), c.shownWins);
    EXPECT_EQ(RecordsCount(c.losses), c.shownLosses);
  }
  // Kind 0 (parts 1-5): 8 held and one worn show 9; more never shows more.
  for (int i = 0; i < 8; ++i) GameDataAddCustomParts(0);
  EXPECT_EQ(RecordsKindCount(0), 8);
  // Part 5 is the last of kind 0, worn in row 1 of the table, which has kGameDataSlots entries a
  // row. A worn part adds to the stock: 8 + 1 = 9.
  gGameData.equipped[1 * kGameDataSlots + CusPartsGetSlot(5)] = 5;
  EXPECT_EQ(RecordsKindCount(0), 9);
  gGameData.partStock[0] = 9;
  EXPECT_EQ(RecordsKindCount(0), 9);
  // The limit applies to the sum, not to the stock alone: -100 + 1 worn = -99 shows 0, while a
  // stock raised to 0 first would show 1.
  gGameData.partStock[0] = -100;
  EXPECT_EQ(RecordsKindCount(0), 0);
  // Each kind stands for a part of that kind.
  for (int kind = 0; kind < kGameDataPartKinds; ++kind) EXPECT_EQ(GameDataGetPartsKind(RecordsKindPart(kind)), kind);
}
