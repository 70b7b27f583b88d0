// The main menu in-process over the recorded engine: the cursor roads alone and in a
// multi-console game, when input is taken, the confirm cues and the leaving flight, the intro and
// return flights with the grid and the camera's sections, the random draw of a menu frame, the characters' crowding, ring
// points and stops, and the light trails' courses.
#include <cmath>
#include <string>
#include <vector>

#include "engine/system/vlibdebug.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/menu_mode.h"
#include "games/dicer/modes/title_mode.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/sub_menu_test.h"

using namespace dicer_test;

namespace {

// One entry per call, in call order. SetUp empties it before it enters the menu, so a test that
// counts entries also proves that the intro frames made no call.
std::vector<std::vector<int>> feedbackCalls;  // alpha, x, y, widen, heighten

}  // namespace

// With the linker's --wrap option, calls to the mangled vlibSetFrameFeedback(int, int, int, int,
// int) land here. The C linkage keeps the symbol exactly as spelled, and the function sits outside
// the unnamed namespace because it needs external linkage. It does not forward to the real
// function, so the arguments are only recorded.
extern "C" void __wrap__Z20vlibSetFrameFeedbackiiiii(int alpha, int x, int y, int widen, int heighten) {
  feedbackCalls.push_back({alpha, x, y, widen, heighten});
}

namespace {

// The values double as offsets: an item's confirm cue is 5 + item, its leaving phase and motion
// are kMenuPhaseLeaving + item, and the mode table below is indexed by it. Reordering them breaks
// those sums.
enum : int { kTrial = 0, kBattle = 1, kWars = 2, kPuzzle = 3, kManual = 4, kOption = 5 };
// Motion lengths at 60 frames a second: 1.7333333 s is 104 frames, 0.38333333 s is 23 and
// 1.3166667 s is 79. The tests compare the same lengths in seconds as modelEnd.
constexpr int kFirstFlightFrames = 104, kReturnFlightFrames = 23, kLeavingFrames = 79;

// A frame as the game runs it: the sub-menu step, then the scene step.
void MenuStep() {
  MenuRunSubMenu();
  MenuSceneUpdate();
}

class MainMenu : public SubMenuTest<MenuStep> {
 protected:
  // Several tests call this again for each case of a loop, so it has to rebuild the whole state
  // and not rely on a fresh fixture. MenuReset comes before Enter because it makes the next entry
  // a first visit.
  void SetUp() override {
    Reset();
    ResetShell();
    soundLoad(kCommonList);
    soundLoad(kModeMenu);  // the confirm cues
    feedbackCalls.clear();
    // A fixed seed makes the random draws repeat from run to run.
    vlibRandSeed(0);
    menu = MenuState{};
    MenuReset();
    Enter();
  }
  // Opens the menu again without clearing its state, so the cursor and the fact of an earlier
  // visit carry over. Tests that need a first visit call MenuReset before it.
  static void Enter() {
    MenuInitMode();
    gameState = kStateSubMenu;
    changeStep = 0;
  }
  // Frames until the menu takes input (at most `limit`), counted.
  static int ToActive(int limit = 400) {
    // Returns 0 if the menu is already active. If it never becomes active the result is just
    // `limit`, so callers that care compare the count or the phase.
    int n = 0;
    while (menu.phase != kMenuPhaseActive && n < limit) Frame(), ++n;
    return n;
  }
  // The five characters far apart and idle, so that they neither push nor stumble.
  static void SpreadCharacters() {
    // The characters stand at x = 0, 3000, 6000, 9000 and 12000, each already on its own target.
    // Assigning a fresh MenuChar also clears any state, motion or push left by an earlier case.
    for (int a = 0; a < kMenuChars; ++a) {
      MenuChar& c = menu.chars[a];
      c = MenuChar{};
      c.x = 3000.0f * float(a), c.z = 0;
      c.targetX = c.x, c.targetZ = c.z;
      c.wander = a;
    }
  }
};

TEST_F(MainMenu, CursorRoadsAloneAndOnALink) {
  struct Case {
    int netRole, from;
    std::uint32_t key;
    int to;
  } const cases[] = {
      {kNetAlone, kTrial, kPadLeft, kTrial},     {kNetAlone, kPuzzle, kPadRight, kPuzzle},
      {kNetAlone, kManual, kPadLeft, kManual},   {kNetAlone, kManual, kPadRight, kManual},
      {kNetAlone, kOption, kPadLeft, kOption},   {kNetAlone, kOption, kPadRight, kOption},
      {kNetAlone, kBattle, kPadLeft, kTrial},    {kNetAlone, kWars, kPadRight, kPuzzle},
      {kNetAlone, kBattle, kPadUp, kManual},     {kNetAlone, kBattle, kPadDown, kOption},
      {kNetAlone, kOption, kPadUp, kBattle},     {kNetAlone, kManual, kPadDown, kBattle},
      {kNetAlone, kManual, kPadUp, kManual},     {kNetAlone, kOption, kPadDown, kOption},
      {kNetAlone, kTrial, kPadUp, kTrial},       {kNetAlone, kPuzzle, kPadDown, kPuzzle},
      {kNetHost, kWars, kPadRight, kWars},       {kNetHost, kBattle, kPadRight, kWars},
      {kNetHost, kBattle, kPadUp, kBattle},      {kNetClient, kBattle, kPadDown, kBattle},
      {kNetClient, kTrial, kPadLeft, kTrial},
  };
  // Alone, the row runs trial, battle, wars, puzzle, with manual above battle and option below it.
  // On a link the row ends at wars, and up and down from battle lead nowhere.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "role " << c.netRole << " from " << c.from << " key " << c.key);
    SetUp();
    netRole = c.netRole;
    ToActive();
    menu.cursor = c.from;
    const int cues = Cues(3);
    Press(c.key);
    EXPECT_EQ(menu.cursor, c.to);
    EXPECT_EQ(Cues(3) - cues, c.to != c.from ? 1 : 0) << "the move cue only when the cursor moved";
    // The items of the row lie 2240 apart, with battle, manual and option at x = 0. Where the
    // cursor stays, the expected value is the view's own, so the position is compared only after a
    // move.
    EXPECT_EQ(menuView.cursorX, c.to != c.from ? (c.to == kTrial ? -2240.0f : c.to == kWars ? 2240.0f
                                                   : c.to == kPuzzle ? 4480.0f : 0.0f)
                                               : menuView.cursorX);
  }
}

TEST_F(MainMenu, MultiConsoleGameReopensOnBattleWithTheCap) {
  for (int from : {kPuzzle, kManual, kOption, kTrial, kWars}) {
    SCOPED_TRACE(from);
    for (int role : {kNetAlone, kNetHost}) {
      SetUp();
      // Cursor and role must both be set before Enter, because MenuInitMode is what moves the
      // cursor. On a link, trial, battle and wars (0 to 2) are kept, while puzzle, manual and
      // option (3 to 5) become battle.
      menu.cursor = from;
      netRole = role;
      Enter();
      EXPECT_EQ(menu.cursor, role == kNetAlone || from < kPuzzle ? from : kBattle);
      ToActive();
      Frame();
      EXPECT_EQ(menuView.cap, role == kNetAlone ? 0 : 1);
    }
  }
}

TEST_F(MainMenu, NoInputBeforeTheMenuIsActive) {
  // All 23 frames fall inside the first flight. The cues counted below are those of CROSS (1), of
  // confirming battle (5 + 1 = 6) and of a cursor move (3).
  Frame(kPadCross);
  Frames(20);
  Frame(kPadCircle);
  Frame(kPadRight);
  EXPECT_EQ(gameState, kStateSubMenu) << "CROSS during the intro does nothing";
  EXPECT_EQ(menu.phase, kMenuPhaseFirst);
  EXPECT_EQ(menu.cursor, kBattle);
  EXPECT_EQ(Cues(1) + Cues(6) + Cues(3), 0);
}

TEST_F(MainMenu, CrossInTheActivePhaseLeavesForTheListAtOnce) {
  ToActive();
  // Set to a non-zero value first, so that the 0 expected below proves CROSS wrote it.
  selectState.state = 1;
  Frame(kPadCross);
  EXPECT_EQ(gameState, kStateChange);
  EXPECT_EQ(nextModeKind, kModeTitle);
  EXPECT_EQ(selectState.state, 0) << "the title select opens on its list";
  EXPECT_EQ(Cues(1), 1);
  EXPECT_EQ(menu.phase, kMenuPhaseActive) << "no flight";
}

TEST_F(MainMenu, CircleFliesToTheItemThenChangesMode) {
  const int modes[kMenuItems] = {kModeTrial, kModeBattle, kModeWars, kModePuzzle, kModeManual, kModeOption};
  for (int item = 0; item < kMenuItems; ++item) {
    SCOPED_TRACE(item);
    SetUp();
    ToActive();
    menu.cursor = item;
    Frame(kPadCircle);
    EXPECT_EQ(Cues(5 + item), 1) << "the item's confirm cue";
    EXPECT_EQ(menu.phase, kMenuPhaseLeaving + item);
    EXPECT_EQ(nextModeKind, modes[item]);
    EXPECT_EQ(menuView.modelMotion, kMenuPhaseLeaving + item);
    EXPECT_NEAR(menuView.modelEnd, 1.3166667f + 0.008f, 1e-4f);
    EXPECT_FLOAT_EQ(menuView.cameraStart, 2.5166667f) << "the camera's leaving section";
    EXPECT_FLOAT_EQ(menuView.cameraEnd, 4.15f);
    // Exactly one call so far, made on the CIRCLE frame. It is an assertion that stops the test
    // because the next line indexes the entry.
    ASSERT_EQ(feedbackCalls.size(), 1u);
    EXPECT_EQ(feedbackCalls[0], (std::vector<int>{208, -4, -4, 8, 8})) << "the trail effect on";
    int frames = 0;
    while (gameState != kStateChange && frames < 200) Frame(), ++frames;
    // 79 + 3 = 82 frames, counted from the one after the press. The limit of 200 in the loop only
    // keeps a menu that never leaves from hanging the test.
    EXPECT_EQ(frames, kLeavingFrames + 3) << "the motion, then three frames";
    ASSERT_EQ(feedbackCalls.size(), 2u);
    EXPECT_EQ(feedbackCalls[1], (std::vector<int>{0, -4, -4, 8, 8})) << "and off with the change";
    Frames(5);
    EXPECT_EQ(menu.plateSlide, 0) << "the plate slid out";
  }
}

// One set-up frame and twelve held frames pass before the flight starts on the fourteenth. The
// grid's spread n then grows by one a frame and stops at 30, long before the 104-frame motion
// ends.
TEST_F(MainMenu, FirstVisitHoldsThenSlidesTheGridTogether) {
  Frame();  // the scene's set-up frame
  for (int i = 0; i < 12; ++i) {
    Frame();
    ASSERT_EQ(menuView.modelEnd, 0.0f) << "held frame " << i;
    ASSERT_EQ(menuView.cameraEnd, 0.0f) << "the camera held at its start";
  }
  EXPECT_EQ(menu.spread, 0);
  EXPECT_EQ(menuView.grid[0][1], 22000.0f + 5000.0f) << "line 0 far off at n = 0";
  Frame();
  EXPECT_EQ(menuView.modelMotion, 0);
  EXPECT_NEAR(menuView.modelEnd, 1.7333333f + 0.008f, 1e-4f);
  EXPECT_EQ(menuView.cameraStart, 0.0f);
  EXPECT_FLOAT_EQ(menuView.cameraEnd, 1.7333333f);
  Frames(15);
  EXPECT_EQ(menu.spread, 15);
  for (int i : {0, 7, 29}) {
    EXPECT_FLOAT_EQ(menuView.grid[i][0], float(10 - i) * 1120.0f);
    EXPECT_FLOAT_EQ(menuView.grid[i][1], 15.0f * 22000.0f / 30.0f + float(10 - i) * 500.0f);
  }
  // The second set of thirty lines, entries 30 to 59, crosses the first: x and z swap roles and
  // the lines come in from the negative side. For k = 19, x is -12500 - 9500 = -22000.
  for (int k : {-10, 0, 19}) {
    EXPECT_FLOAT_EQ(menuView.grid[40 + k][1], float(k) * 1120.0f);
    EXPECT_FLOAT_EQ(menuView.grid[40 + k][0], -15.0f * 25000.0f / 30.0f - float(k) * 500.0f);
  }
  const int rest = ToActive();
  EXPECT_EQ(rest + 15, kFirstFlightFrames) << "active once motion 0 has played";
  EXPECT_EQ(menu.spread, 30);
  EXPECT_EQ(menuView.grid[0][1], 5000.0f) << "the floor grid";
  EXPECT_EQ(menuView.modelMotion, 2) << "the waiting motion";
}

TEST_F(MainMenu, LaterVisitsFlyBackWithoutSlidingUntilReset) {
  ToActive();
  Enter();
  EXPECT_EQ(menu.phase, kMenuPhaseLater);
  // The same fourteen frames as on a first visit: set-up, twelve held, and the one that starts the
  // motion. The 23 frames of the return flight are counted after them.
  Frames(14);
  EXPECT_EQ(menuView.modelMotion, 1);
  EXPECT_NEAR(menuView.modelEnd, 0.38333333f + 0.008f, 1e-4f);
  EXPECT_FLOAT_EQ(menuView.cameraStart, 4.1833334f);
  EXPECT_FLOAT_EQ(menuView.cameraEnd, 4.65f);
  EXPECT_EQ(menuView.grid[0][1], 5000.0f) << "the grid stays together";
  EXPECT_EQ(ToActive(), kReturnFlightFrames);
  EXPECT_EQ(menu.spread, 30);

  MenuReset();
  Enter();
  EXPECT_EQ(menu.phase, kMenuPhaseFirst);
  Frame();
  EXPECT_EQ(menuView.grid[0][1], 27000.0f) << "the next visit slides it again";
}

TEST_F(MainMenu, EachMenuFrameDrawsOneRandomNumber) {
  for (bool active : {false, true}) {
    SCOPED_TRACE(active);
    SetUp();
    if (active) ToActive();
    RandomSeed(77);
    // Only the sub-menu step runs, without the scene step, so draws made by the scene do not enter
    // the count.
    MenuRunSubMenu();
    const int after = RandomInt(1 << 30);
    RandomSeed(77);
    // Discards the first number of the sequence, so the next draw is the second. Had the menu
    // drawn none or two, `after` would be the first or the third number instead.
    RandomInt(1);
    EXPECT_EQ(after, RandomInt(1 << 30));
  }
}

TEST_F(MainMenu, CrowdedCharactersBothStumbleAndWanderOff) {
  ToActive();
  SpreadCharacters();
  menu.chars[2].x = menu.chars[1].x + 500.0f;
  const int before[2] = {menu.chars[1].wander, menu.chars[2].wander};
  // Updating character 1 alone must change both of the pair. It is moved at once, while its
  // neighbour only receives a push in pushX.
  MenuCharUpdate(1);
  EXPECT_EQ(menu.chars[1].state, 2);
  EXPECT_EQ(menu.chars[1].motion, 3);
  EXPECT_EQ(menu.chars[2].state, 2);
  EXPECT_EQ(menu.chars[2].motion, 2);
  EXPECT_NE(menu.chars[1].wander, before[0]);
  EXPECT_NE(menu.chars[2].wander, before[1]);
  EXPECT_LT(menu.chars[1].x, 3000.0f) << "pushed apart";
  EXPECT_GT(menu.chars[2].pushX, 0.0f);

  // 700 apart (push 196) they only push.
  SpreadCharacters();
  menu.chars[2].x = menu.chars[1].x + 700.0f;
  MenuCharUpdate(1);
  EXPECT_EQ(menu.chars[1].state, 0);
  EXPECT_EQ(menu.chars[2].state, 0);
  EXPECT_GT(menu.chars[2].pushX, 0.0f);
}

// Position and target are each matched to their nearest ring point, and the way leads one point
// along the shorter side. From 1 to 12 is 11 steps up but 5 down, so the answer is point 0. A tie,
// as on the inner ring from 0 to 2, goes up.
TEST_F(MainMenu, RingPointsGoTheShortWayRound) {
  const float outer[16][2] = {{1120, 4480},   {2240, 3360},   {5600, 2240},   {6720, 1120},
                              {6720, -1120},  {5600, -2240},  {2240, -3360},  {1120, -4480},
                              {-1120, -4480}, {-2240, -3360}, {-3360, -2240}, {-4480, -1120},
                              {-4480, 1120},  {-3360, 2240},  {-2240, 3360},  {-1120, 4480}};
  const float inner[4][2] = {{0, 1120}, {1120, 0}, {0, -1120}, {-1120, 0}};
  struct Case {
    const char* what;
    bool outerRing;
    float target[2], position[2], out[2];
  } const cases[] = {
      {"target 12 from 1 wraps to 0", true, {-4480, 1120}, {2240, 3360}, {1120, 4480}},
      {"target 3 from 1 steps up", true, {6720, 1120}, {2240, 3360}, {5600, 2240}},
      {"target 14 from 1 wraps back", true, {-2240, 3360}, {2240, 3360}, {1120, 4480}},
      {"same nearest point: the target", true, {1200, 4400}, {1100, 4500}, {1200, 4400}},
      {"the target nearer than the ring", true, {6300, 1500}, {6000, 1700}, {6300, 1500}},
      {"inner ring, 2 from 0", false, {0, -1200}, {0, 1200}, {1120, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float out[2];
    if (c.outerRing) MenuRingWaypoint(outer, 16, c.target, c.position, out);
    else MenuRingWaypoint(inner, 4, c.target, c.position, out);
    EXPECT_EQ(out[0], c.out[0]);
    EXPECT_EQ(out[1], c.out[1]);
  }
}

TEST_F(MainMenu, ACharacterNearItsPointStopsWithItsOwnPose) {
  ToActive();
  for (int a = 0; a < kMenuChars; ++a) {
    SCOPED_TRACE(a);
    SpreadCharacters();
    MenuChar& c = menu.chars[a];
    // Character 0 heads for the cursor's place in the view, the other four for their own targets.
    // Read before the character is moved below.
    const float goalX = a == 0 ? menuView.cursorX : c.targetX, goalZ = a == 0 ? menuView.cursorZ : c.targetZ;
    c.x = goalX + 150.0f, c.z = goalZ;
    c.state = 1, c.motion = 1, c.finished = 1;
    c.heading = -1.2217305f;
    MenuCharUpdate(a);
    EXPECT_EQ(c.state, 0);
    EXPECT_EQ(c.motion, 21 + a);
    EXPECT_EQ(c.speed, 0.0f);

    // Farther off the walk goes on.
    SpreadCharacters();
    c.x = goalX + 800.0f, c.z = goalZ;
    c.state = 1, c.motion = 1, c.finished = 1;
    c.heading = 3.14159265f;
    c.speed = 0.0f;
    MenuCharUpdate(a);
    EXPECT_EQ(c.motion, 1);
  }
}

// Segment j follows two frames behind segment j - 1 on its very path, and the head never turns
// back on itself.
TEST_F(MainMenu, TrailsFollowTheirHeadsWhichNeverTurnBack) {
  ToActive();
  for (int t = 0; t < kMenuTrails; ++t) MenuLightReset(t);
  std::vector<MenuTrail> history;
  for (int f = 0; f < 300; ++f) {
    // A copy, since MenuLight changes the trails in place and the old direction is needed
    // afterwards.
    const MenuTrail before = menu.trails[0];
    MenuLight();
    const MenuTrail& now = menu.trails[0];
    history.push_back(now);
    const int oldDirection = before.segments[0].direction, newDirection = now.segments[0].direction;
    // Directions run from 1 to 4 around the compass, so opposite ones differ by exactly 2: 1 with
    // 3, 2 with 4. A turn from 4 to 1 differs by 3 and is allowed.
    ASSERT_NE(std::abs(oldDirection - newDirection), 2) << "frame " << f;
    // Looking two frames back needs three recorded frames, the current one included.
    if (history.size() < 3) continue;
    const MenuTrail& twoBack = history[history.size() - 3];
    for (int j = 1; j < kMenuSegments; ++j) {
      ASSERT_NEAR(now.segments[j].position[0], twoBack.segments[j - 1].position[0], 0.5f) << "frame " << f << " j " << j;
      ASSERT_NEAR(now.segments[j].position[2], twoBack.segments[j - 1].position[2], 0.5f) << "frame " << f << " j " << j;
    }
  }
}

TEST_F(MainMenu, ATurningSegmentIsDrawnAsACornerForOneFrame) {
  ToActive();
  MenuLightReset(0);
  MenuTrail& t = menu.trails[0];
  MenuSegment& s = t.segments[3];
  s.direction = 1;  // +z, while the segment ahead already goes +x
  t.segments[2].direction = 2;
  // A countdown of 1 makes the next step the one that reaches a node, where the segment takes over
  // the direction of the segment ahead.
  s.countdown = 1;
  MenuLight();
  EXPECT_EQ(s.direction, 2);
  EXPECT_FLOAT_EQ(s.yaw, 3.14159265f / 4);
  EXPECT_EQ(s.cornerX, 35.0f);
  EXPECT_EQ(s.cornerZ, -35.0f);
  // The corner lasts a single step: the second one clears the offsets and gives the segment the
  // yaw of its new direction.
  MenuLight();
  EXPECT_EQ(s.cornerX, 0.0f);
  EXPECT_FLOAT_EQ(s.yaw, -3.14159265f / 2) << "along x again";
}

}  // namespace
