// The story enemies on small fields: the terms they read, their mode choices, plan steps and route
// builders, the executor's refills and aborts, and a few frames of a story battle.
#include <algorithm>
#include <bitset>
#include <tuple>

#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/npc/tests/npc_field.h"

namespace {

// Puts story enemies on small open fields and calls their brain functions directly, comparing the
// BtlNpc fields afterwards. A decision passes through several stages: the mode choice picks a mode
// from the player, bombs and timers. The plan step then either queues actions and goes to kNpcRun
// or names a plan kind and goes to kNpcGoal. The route builder turns that kind into move steps,
// and the executor runs, refills or aborts the queue. Scenes share the field map, the player
// status and the slots' brain blocks, so many of the loops call TearDown before they build the
// next scene.
class Enemies : public NpcField {
 protected:
  // The player (slot 0) at (px, py) and enemy `chara` in slot 1 at (x, y) on an open w x h field.
  BtlNpc& Scene(int chara, int x, int y, int px, int py, int w = 15, int h = 11) {
    // The field comes first, because the player and the enemy are then placed on its cells. The
    // default of 15 by 11 gives columns 0 to 14 and rows 0 to 10.
    Open(w, h, kBtlModeStory);
    Place(0, 0, px, py);
    BtlNpc& npc = Npc(1, chara, x, y);
    // With both timers at 0, choices that wait for a timer can be taken at once. A test that wants
    // the enemy to stay in its mode sets them high again, for example to 1000.
    npc.modeTimer = npc.actTimer = 0;
    return npc;
  }
  static void Danger(int slot, std::initializer_list<std::tuple<int, int, int>> cells) {
    // The writes below go to whichever layer is current, so the slot's own layer has to be
    // selected first.
    FieldMapSelectLayer(slot, 0, 0);
    for (const auto& [x, y, v] : cells) FieldMapSetCurLayer(unsigned(x), unsigned(y), v);
  }
  // The cells the queued move steps lead through, in order.
  static std::vector<std::pair<int, int>> Route(const BtlNpc& npc) {
    // A move step keeps its target cell in its end condition, the column in bits 8 to 15 and the
    // row in bits 16 to 23. A step to (6, 5) therefore carries 0x050600 above its condition
    // number. Other conditions use these bits for something else, such as a frame count, which is
    // why a step that is not a move fails the check below.
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < npc.stepCount; ++i) {
      EXPECT_EQ(npc.steps[i].action, 1);
      cells.emplace_back((npc.steps[i].until >> 8) & 0xff, (npc.steps[i].until >> 16) & 0xff);
    }
    return cells;
  }
  using Cells = std::vector<std::pair<int, int>>;
};

// The player starts four columns to the right on the enemy's row. The soft block on (7, 5) lies
// between them, so it takes away the clear view but not the line. Positions hold 4096 units to a
// cell, so adding 4096 moves the player by one row. At (9, 6) he is four columns off and outside a
// reach of 3; at (8, 6) he is three off and inside.
TEST_F(Enemies, TermsOfLineNearBombsFloorAndBombing) {
  BtlNpc& npc = Scene(11, 5, 5, 9, 5);
  EXPECT_TRUE(NpcEnemyLine(npc).inLine);
  EXPECT_TRUE(NpcEnemyLine(npc).clear);
  FieldMapSetAttr(7, 5, CELL_SOFT);
  EXPECT_TRUE(NpcEnemyLine(npc).inLine);
  EXPECT_FALSE(NpcEnemyLine(npc).clear);
  BtlPsGetObj(0)->y += 4096;  // (9, 6): neither column nor row
  EXPECT_FALSE(NpcEnemyLine(npc).inLine);
  EXPECT_FALSE(NpcEnemyNear(npc, 3, 3));
  BtlPsGetObj(0)->x -= 4096;  // (8, 6)
  EXPECT_TRUE(NpcEnemyNear(npc, 3, 3));

  EXPECT_FALSE(NpcEnemyBombNear(npc, 2));
  // The harmless bomb lies two columns and two rows away, inside the radius of 2, so its kind
  // alone keeps it from counting.
  BtlBombSet(BtlPsGetObj(0), kBombKindHarmless, 1, 7, 7);
  EXPECT_FALSE(NpcEnemyBombNear(npc, 2)) << "kind 10 is no concern";
  // An offset of two columns and two rows counts for radius 2, so the reach is a square: it is not
  // measured in steps, which would make this bomb four away.
  BtlBombSet(BtlPsGetObj(0), 0, 1, 7, 3);
  EXPECT_TRUE(NpcEnemyBombNear(npc, 2));
  EXPECT_FALSE(NpcEnemyBombNear(npc, 1));

  // Kinds 0, 2 and 3 on the enemy's own cell count, 1 and 10 do not. Each kind gets a new scene so
  // that the bomb before it cannot answer for it.
  for (const auto& [kind, here] : {std::pair{0, true}, {1, false}, {2, true}, {3, true}, {10, false}}) {
    Scene(11, 5, 5, 9, 5);
    BtlBombSet(BtlPsGetObj(0), kind, 1, 5, 5);
    EXPECT_EQ(NpcEnemyBombHere(*BtlNpcGet(1)), here) << "kind " << kind;
    TearDown();
  }
}

TEST_F(Enemies, BombNearAtTheFieldsEdgeLooksOnlyInsideIt) {
  // Radius 2 around (13, 9) covers columns 11 to 15 and rows 7 to 11, while the field ends at
  // column 14 and row 10. The bomb on (11, 7) is the corner that lies inside.
  BtlNpc& npc = Scene(11, 13, 9, 1, 1);
  ASSERT_TRUE(BtlBombSet(BtlPsGetObj(0), 0, 1, 11, 7));
  EXPECT_TRUE(NpcEnemyBombNear(npc, 2)) << "the square reaching past the field keeps its inner part";
  EXPECT_FALSE(NpcEnemyBombNear(npc, 1));
  // Radius 1 around (12, 8) covers columns 11 to 13 and rows 7 to 9, so the bomb on (13, 9) sits
  // in the last corner and shows that the upper bounds are inclusive.
  BtlNpc& inner = Scene(11, 12, 8, 1, 1);
  ASSERT_TRUE(BtlBombSet(BtlPsGetObj(0), 0, 1, 13, 9));
  EXPECT_TRUE(NpcEnemyBombNear(inner, 1)) << "the square's last row and column count";
}

TEST_F(Enemies, SafeSpotGimmickFloorAndCanBomb) {
  BtlNpc& npc = Scene(24, 5, 5, 9, 9);
  // The limit is 200: the values 200 and 255 pass, 199 does not. While the enemy stands centred
  // its own cell decides; once it is shifted 1500 units to the right, the neighbour's value counts
  // as well.
  Danger(1, {{5, 5, 200}, {6, 5, 255}});
  EXPECT_TRUE(NpcEnemySafeSpot(npc));
  Offset(npc, 5, 5, 1500, 0);  // the points on the right reach into (6, 5)
  Danger(1, {{6, 5, 199}});
  EXPECT_FALSE(NpcEnemySafeSpot(npc));
  Danger(1, {{6, 5, 200}});
  EXPECT_TRUE(NpcEnemySafeSpot(npc));
  // The danger layer still holds 200 for this cell, so the refusal comes from the fire attribute,
  // which overrides the stored value.
  FieldMapSetAttr(6, 5, CELL_FIRE);
  EXPECT_FALSE(NpcEnemySafeSpot(npc)) << "a blast at a point gives 0";
  Offset(npc, 5, 5, 0, 0);

  // The bit is added to the attributes already there, and only the field's gimmick family changes
  // between the two checks: 7 is refused, 8 accepted.
  FieldMapSetAttr(5, 5, FieldMapGetAttr(5, 5) | CELL_GIMMICK);
  def.gimmickFamily = 7;
  EXPECT_FALSE(NpcEnemyGimmickFloor(npc));
  def.gimmickFamily = 8;
  EXPECT_TRUE(NpcEnemyGimmickFloor(npc));

  BtlPsSetItem(1, kItemBombUp, 2);
  const int bombs = BtlPsGetBombCount(1);
  // Without a bomb to its name the enemy would be refused for that reason alone, and the checks
  // below would prove nothing about disease, floor or placed bombs.
  ASSERT_GT(bombs, 0);
  EXPECT_TRUE(NpcEnemyCanBomb(npc));
  BtlPsSetDisease(1, 1, 0);
  EXPECT_FALSE(NpcEnemyCanBomb(npc));
  // Each obstacle is taken away before the next is set up, so that every refusal here has a single
  // cause. The last one comes from having as many bombs placed as the slot owns.
  BtlPsSetDisease(1, 0, 0);
  FieldMapSetAttr(5, 5, FieldMapGetAttr(5, 5) | CELL_NOBOMB);
  EXPECT_FALSE(NpcEnemyCanBomb(npc));
  FieldMapSetAttr(5, 5, FieldMapGetAttr(5, 5) & ~CELL_NOBOMB);
  for (int i = 0; i < bombs; ++i) BtlPsAddPlaced(1);
  EXPECT_FALSE(NpcEnemyCanBomb(npc));
}

TEST_F(Enemies, TowardThePlayer) {
  // The directions are 0 down, 1 left, 2 up and 3 right, and the longer distance wins: from (5, 5)
  // to (1, 6) it is four columns against one row, hence left. With equal distances the starting
  // cell decides: (5, 5) goes sideways to (7, 7), while (5, 4) goes down to (7, 6). Standing on
  // the player's cell gives -1.
  const std::tuple<int, int, int, int, int> cases[] = {
      {5, 5, 7, 7, 3}, {5, 4, 7, 6, 0}, {5, 5, 5, 5, -1}, {5, 5, 1, 6, 1},
      {5, 5, 6, 1, 2}, {5, 5, 5, 9, 0}, {5, 5, 3, 3, 1}, {5, 4, 3, 2, 2},
  };
  for (const auto& [x, y, px, py, d] : cases)
    EXPECT_EQ(NpcTowardPlayer(x, y, px, py), d) << x << "," << y << " to " << px << "," << py;
}

// One call of the mode choice: the situation before it, then the return value, mode and previous
// mode expected after it. In this table a change of mode returns 1 and staying returns 0, except
// for character 21, which leaves mode 5 for 0 and still returns 0.
struct ModeCase {
  const char* what;
  int chara, mode, prevMode;
  int px, py;         // the player's cell; the enemy stands on (5, 5)
  int modeTimer, actTimer;
  bool busy, bombAhead, bombHere;
  int action;
  int result, newMode, newPrev;
  // The default of -1 lets a row leave the timers out, while 0 remains a value that can be asked
  // for, as in the row for 18 beyond 5 cells.
  int wantModeTimer = -1, wantActTimer = -1;  // -1: not looked at
};

TEST_F(Enemies, ModeChoicesByCharacter) {
  // Many rows come in pairs around a limit. Character 25 runs at three columns and three rows, (8,
  // 8), but not at four columns, (9, 8); 18 stops for a player five cells down its column but not
  // six. Characters 11 and 12 differ in mode 1: off the line with 50 frames left, 11 gives up and
  // 12 holds on. Mode 10 is the hit mode, which lasts while the character's action is 5 and then
  // returns by a way that can depend on the previous mode.
  const ModeCase cases[] = {
      {"10 only recovers", 10, 0, 0, 5, 7, 0, 0, false, false, false, 0, 0, 0, 0},
      {"11 sees the player", 11, 0, 0, 5, 9, 0, 0, false, false, false, 0, 1, 1, 0},
      {"11 waits for its timer", 11, 0, 0, 5, 9, 5, 0, false, false, false, 0, 0, 0, 0},
      {"11 keeps watching", 11, 1, 0, 9, 5, 5, 0, false, false, false, 0, 0, 1, 0},
      {"11 loses the line", 11, 1, 0, 9, 6, 50, 0, false, false, false, 0, 1, 0, 1},
      {"12 holds off the line", 12, 1, 0, 9, 6, 50, 0, false, false, false, 0, 0, 1, 0},
      {"12 times out", 12, 1, 0, 9, 5, 0, 0, false, false, false, 0, 1, 0, 1},
      {"13 busy in mode 1", 13, 1, 0, 9, 6, 0, 0, true, false, false, 0, 0, 1, 0},
      {"16 sees a bomb ahead", 16, 0, 0, 9, 9, 0, 0, false, true, false, 0, 1, 1, 0},
      {"16 stays by its bomb", 16, 1, 0, 5, 9, 0, 0, false, true, false, 0, 0, 1, 0},
      {"16 goes on", 16, 1, 0, 9, 9, 0, 0, false, false, false, 0, 0, 1, 0},
      {"16 lines up again", 16, 1, 0, 5, 9, 0, 0, false, false, false, 0, 1, 0, 1},
      {"22 hurries", 22, 0, 0, 9, 5, 0, 0, false, false, false, 0, 1, 1, 0},
      {"22 on its bomb", 22, 0, 0, 9, 9, 0, 0, false, false, true, 0, 1, 2, 0},
      {"22 back from carrying", 22, 2, 1, 9, 9, 0, 0, false, false, false, 0, 1, 1, 2},
      {"22 busy carrying", 22, 2, 1, 9, 9, 0, 0, true, false, false, 0, 0, 2, 1},
      {"25 runs", 25, 0, 0, 8, 8, 0, 0, false, false, false, 0, 1, 1, 0},
      {"25 too far", 25, 0, 0, 9, 8, 0, 0, false, false, false, 0, 0, 0, 0},
      {"25 slows", 25, 1, 0, 9, 9, 0, 0, false, false, false, 0, 1, 0, 1},
      {"18 sprints near", 18, 0, 0, 7, 7, 50, 0, false, false, false, 0, 1, 1, 0, 50, 240},
      {"18 stops in line", 18, 0, 0, 5, 10, 0, 0, false, false, false, 0, 1, 2, 0},
      {"18 not beyond 5", 18, 0, 0, 5, 11, 0, 0, false, false, false, 0, 0, 0, 0, 0, -1},
      {"18 back from its stop", 18, 2, 1, 5, 10, 0, 0, false, false, false, 0, 1, 1, 2, 210, -1},
      {"18 busy in its stop", 18, 2, 1, 5, 10, 0, 0, true, false, false, 0, 0, 2, 1},
      {"19 charges a clear line", 19, 0, 0, 5, 9, 0, 0, false, false, false, 0, 1, 2, 0},
      {"19 watches a line", 19, 0, 0, 5, 9, 10, 0, false, false, false, 0, 1, 1, 0, 10, 240},
      {"19 keeps its clear line", 19, 1, 0, 5, 9, 10, 0, false, false, false, 0, 0, 1, 0, 10, 240},
      {"19 after the charge", 19, 2, 1, 9, 9, 0, 0, false, false, false, 0, 1, 3, 2, -1, 120},
      {"19 rests", 19, 4, 3, 9, 9, 0, 0, false, false, false, 0, 1, 0, 4, 300, -1},
      {"19 busy", 19, 3, 2, 9, 9, 0, 0, true, false, false, 0, 0, 3, 2},
      {"20 shoots a clear line", 20, 0, 0, 9, 5, 0, 0, false, false, false, 0, 1, 4, 0},
      {"20 bomb near", 20, 0, 0, 9, 5, 0, 0, false, true, false, 0, 1, 2, 0, -1, 150},
      {"20 away from bombs", 20, 1, 2, 9, 9, 0, 0, false, false, false, 0, 1, 3, 1},
      {"20 rests", 20, 3, 1, 9, 9, 0, 0, false, false, false, 0, 1, 0, 3, -1, 450},
      {"21 pauses no more", 21, 5, 4, 9, 9, 0, 0, false, false, false, 0, 0, 0, 5, -1, 120},
      {"21 chases", 21, 2, 0, 9, 9, 0, 0, false, false, false, 0, 1, 4, 2, -1, 240},
      {"21 busy off mode 0", 21, 4, 2, 9, 9, 0, 0, true, false, false, 0, 0, 4, 2},
      {"23 shoots from safety", 23, 0, 0, 9, 9, 0, 0, false, false, false, 0, 1, 2, 0},
      {"23 keeps near", 23, 0, 0, 7, 7, 5, 0, false, false, false, 0, 1, 1, 0, 5, 120},
      {"23 back after shooting", 23, 2, 1, 9, 9, 0, 0, false, false, false, 0, 1, 1, 2},
      {"24 lifts", 24, 0, 0, 9, 9, 5, 0, false, false, false, 1, 1, 2, 0},
      {"24 carries off the line", 24, 2, 0, 7, 7, 5, 0, false, false, false, 1, 1, 3, 2, 5, 120},
      {"24 throws along the line", 24, 2, 0, 5, 9, 5, 0, false, false, false, 1, 1, 5, 2},
      {"24 from bombing", 24, 4, 1, 9, 9, 0, 0, false, false, false, 0, 1, 3, 4, 150, -1},
      {"24 from throwing", 24, 5, 3, 9, 9, 0, 0, false, false, false, 0, 1, 1, 5},
      {"24 busy bombing", 24, 4, 1, 9, 9, 0, 0, true, false, false, 0, 0, 4, 1},
      {"28 rushes after a hit", 28, 0, 10, 9, 9, 50, 0, false, false, false, 0, 1, 1, 0},
      {"28 walks after rushing", 28, 0, 2, 9, 9, 0, 0, false, false, false, 0, 1, 3, 0, 300, -1},
      {"28 busy off mode 3", 28, 1, 0, 9, 9, 0, 0, true, false, false, 0, 0, 1, 0},
      {"29 bombs near", 29, 0, 0, 9, 9, 50, 0, false, true, false, 0, 1, 2, 0},
      {"29 hops", 29, 3, 2, 9, 9, 0, 0, false, false, false, 0, 1, 1, 3, 360, -1},
      {"29 rests", 29, 4, 1, 9, 9, 0, 0, false, false, false, 0, 1, 0, 4, 600, -1},
      {"29 after a hit", 29, 10, 1, 9, 9, 0, 0, false, false, false, 0, 1, 3, 10},
      {"30 rests", 30, 2, 0, 9, 9, 0, 0, false, false, false, 0, 1, 0, 2, 300, -1},
      {"30 not by a wall", 30, 0, 0, 9, 9, 0, 0, false, false, false, 0, 1, 1, 0},
      {"31 starts its rounds", 31, 0, 0, 9, 9, 0, 0, false, false, false, 0, 1, 2, 0},
      {"31 busy", 31, 2, 0, 9, 9, 0, 0, true, false, false, 0, 0, 2, 0},
      {"31 hit in 3", 31, 10, 3, 9, 9, 0, 0, false, false, false, 0, 1, 4, 10},
      {"31 hit in 1", 31, 10, 1, 9, 9, 0, 0, false, false, false, 0, 1, 1, 10},
      {"hit holds while stunned", 11, 10, 1, 9, 9, 0, 0, false, false, false, 5, 0, 10, 1},
      {"hit recovers", 11, 10, 1, 9, 9, 0, 0, false, false, false, 0, 1, 0, 10},
  };
  for (const ModeCase& c : cases) {
    BtlNpc& npc = Scene(c.chara, 5, 5, c.px, c.py);
    npc.mode = std::uint8_t(c.mode);
    npc.prevMode = std::uint8_t(c.prevMode);
    npc.modeTimer = c.modeTimer;
    npc.actTimer = c.actTimer;
    npc.chara->action = std::uint8_t(c.action);
    // Facing 0 looks down the column, which makes (5, 6) the cell ahead for the bomb placed below.
    SprObjSetDir(npc.chara, 0);
    if (c.bombAhead) BtlBombSet(BtlPsGetObj(0), 0, 1, 5, 6);
    if (c.bombHere) BtlBombSet(BtlPsGetObj(0), 0, 1, 5, 5);
    EXPECT_EQ(NpcEnemyModeChoice(npc, c.busy), c.result) << c.what;
    EXPECT_EQ(npc.mode, c.newMode) << c.what;
    EXPECT_EQ(npc.prevMode, c.newPrev) << c.what;
    if (c.wantModeTimer >= 0) {
      EXPECT_EQ(npc.modeTimer, c.wantModeTimer) << c.what;
    }
    if (c.wantActTimer >= 0) {
      EXPECT_EQ(npc.actTimer, c.wantActTimer) << c.what;
    }
    // Drops this row's bombs, timers and character state before the next row builds its scene.
    TearDown();
  }
}

TEST_F(Enemies, ModeTimersAndSpeedsOnTheWay) {
  BtlNpc& npc = Scene(11, 5, 5, 9, 6);
  npc.mode = 1;
  npc.modeTimer = 50;
  // The new timer is drawn at random, so 200 draws are held against the range of 90 to 149. The
  // call changes mode and timer, so both are put back on every pass.
  for (int i = 0; i < 200; ++i) {
    npc.mode = 1;
    npc.modeTimer = 50;
    ASSERT_EQ(NpcEnemyModeChoice(npc, false), 1);
    ASSERT_GE(npc.modeTimer, 90);
    ASSERT_LE(npc.modeTimer, 149);
  }
  npc.mode = 0;
  npc.modeTimer = 0;
  // Moves the player from (9, 6) to (9, 5), onto the enemy's row. Entering mode 1 this way sets
  // exactly 90 frames, unlike the random draw above for leaving it.
  BtlPsGetObj(0)->y -= 4096;
  NpcEnemyModeChoice(npc, false);
  EXPECT_EQ(npc.mode, 1);
  EXPECT_EQ(npc.modeTimer, 90);

  BtlNpc& carrier = Scene(22, 5, 5, 9, 5);
  // Starting from 300 instead of the base speed of 224 tells two outcomes apart: hurrying doubles
  // the current speed to 600, and the hit brings back 224, not the 300 it had before.
  SprObjSetSpeed(carrier.chara, 300);
  NpcEnemyModeChoice(carrier, false);
  EXPECT_EQ(SprObjGetSpeed(carrier.chara), 600);
  EXPECT_EQ(carrier.actTimer, 240);
  // The mode that the hit interrupted has to be kept as the previous mode, as it would be in play,
  // because the way out of mode 10 can depend on it.
  carrier.prevMode = carrier.mode;
  carrier.mode = 10;
  NpcEnemyModeChoice(carrier, false);
  EXPECT_EQ(SprObjGetSpeed(carrier.chara), 224) << "the hit restores the base speed";

  BtlNpc& runner = Scene(25, 5, 5, 12, 5);
  SprObjSetSpeed(runner.chara, 400);
  runner.mode = 10;
  runner.prevMode = 1;
  NpcEnemyModeChoice(runner, false);
  EXPECT_EQ(SprObjGetSpeed(runner.chara), 200);
}

TEST_F(Enemies, PlayerOutStopsEveryChoicePlanAndRoute) {
  for (const int chara : {10, 11, 13, 16, 22, 25}) {
    BtlNpc& npc = Scene(chara, 5, 5, 9, 5);
    // With the player out, the mode choice returns 1 whether the enemy is busy or not, and the
    // plan and route steps fall back to waiting without queuing anything.
    BtlPsSetState(0, 2);
    EXPECT_EQ(NpcEnemyModeChoice(npc, false), 1) << chara;
    EXPECT_EQ(NpcEnemyModeChoice(npc, true), 1) << chara;
    for (void (*step)(BtlNpc&) : {NpcEnemyPlan, NpcEnemyRoute}) {
      // Starting from the plan state shows that the call itself went back to waiting; the state
      // left by the pass before would already be kNpcWait.
      npc.state = kNpcPlan;
      npc.stepCount = 0;
      step(npc);
      EXPECT_EQ(npc.state, kNpcWait) << chara;
      EXPECT_EQ(npc.stepCount, 0) << chara;
    }
    TearDown();
  }
}

TEST_F(Enemies, PlanStepsHandOverOrQueue) {
  // A plan that walks hands over to the goal state with its plan kind: 4 a straight run, 22 a
  // kick-away, 23 a walk to line up or chase. Modes with nothing to do return to waiting and leave
  // the plan kind at the 0 set before the call.
  const std::tuple<int, int, int, int> cases[] = {  // chara, mode, state after, plan kind
      {11, 0, kNpcGoal, 4}, {11, 1, kNpcGoal, 23}, {11, 2, kNpcWait, 0},
      {16, 0, kNpcGoal, 23}, {16, 1, kNpcGoal, 22}, {17, 3, kNpcWait, 0},
      {25, 1, kNpcGoal, 23}, {26, 2, kNpcWait, 0}, {22, 2, kNpcWait, 0},  // 22 without a bomb
  };
  for (const auto& [chara, mode, state, kind] : cases) {
    BtlNpc& npc = Scene(chara, 5, 5, 9, 9);
    npc.mode = std::uint8_t(mode);
    npc.planKind = 0;
    npc.state = kNpcPlan;
    NpcEnemyPlan(npc);
    EXPECT_EQ(npc.state, state) << chara << " mode " << mode;
    EXPECT_EQ(npc.planKind, kind) << chara << " mode " << mode;
    TearDown();
  }
}

// A plan that acts on the spot: the situation, the plan kind, the facing afterwards and the steps
// in their order. An argument of -1 stands for no direction.
struct QueueCase {
  const char* what;
  int chara, mode, facing, px, py;  // the enemy stands on (5, 5)
  bool canBomb;
  int planKind, faced;               // faced: the facing afterwards
  std::vector<std::tuple<int, int, int>> steps;  // type, arg, frames
};

TEST_F(Enemies, PlanStepsQueueTheirSteps) {
  // Characters 18 and 19 turn to the player before they fire: 19 on (5, 5) facing up turns right
  // for a player on (9, 9), the same answer NpcTowardPlayer gives for equal distances. When 24
  // throws, the direction, 1 for a player to the left, goes into the step and the facing stays 0.
  const QueueCase cases[] = {
      {"18 fires", 18, 2, 0, 9, 5, false, 17, 3, {{6, -1, 1}, {0, -1, 160}}},
      {"19 fires", 19, 2, 2, 9, 9, false, 17, 3, {{6, -1, 1}, {0, -1, 40}}},
      {"19 stops", 19, 4, 1, 9, 9, false, 25, 1, {{8, 1, 1}}},
      {"20 kicks", 20, 2, 0, 9, 9, false, 26, 0, {{14, 0, 1}, {0, -1, 10}}},
      {"20 throws", 20, 3, 2, 9, 9, false, 26, 2, {{15, 2, 1}, {0, -1, 10}}},
      {"21 attacks 1", 21, 1, 3, 9, 9, false, 17, 3, {{16, 3, 1}, {0, -1, 30}}},
      {"21 attacks 3", 21, 3, 3, 9, 9, false, 17, 3, {{16, 3, 1}, {0, -1, 100}}},
      {"21 pauses", 21, 5, 3, 9, 9, false, 25, 3, {{17, 0, 1}}},
      {"23 shoots", 23, 2, 1, 9, 9, false, 17, 1, {{6, 1, 1}, {0, -1, 160}}},
      {"24 bombs", 24, 4, 0, 9, 9, true, 17, 0, {{2, 0, 1}, {0, -1, 1}, {4, 0, 1}, {0, -1, 50}}},
      {"24 throws at the player", 24, 5, 0, 2, 5, false, 17, 0, {{5, 1, 1}}},
  };
  for (const QueueCase& c : cases) {
    BtlNpc& npc = Scene(c.chara, 5, 5, c.px, c.py);
    npc.mode = std::uint8_t(c.mode);
    SprObjSetDir(npc.chara, c.facing);
    BtlPsSetItem(1, kItemBombUp, c.canBomb ? 2 : 0);
    npc.modeTimer = npc.actTimer = 1000;  // no mode choice moves on
    // A leftover rest from an earlier step; queuing a new plan has to clear it, which the check
    // for 0 below can show only if it starts as something else.
    npc.stepWait = 7;
    NpcEnemyPlan(npc);
    ASSERT_EQ(npc.state, kNpcRun) << c.what;
    EXPECT_EQ(npc.planKind, c.planKind) << c.what;
    EXPECT_EQ(SprObjGetDir(npc.chara), c.faced) << c.what;
    EXPECT_EQ(npc.stepWait, 0) << c.what;
    // These plans do not walk, so their goal is the cell the enemy stands on.
    EXPECT_EQ(std::pair(int(npc.goalX), int(npc.goalY)), std::pair(5, 5)) << c.what;
    // This has to stop the test on a mismatch, because the loop below indexes the expected and the
    // queued steps side by side.
    ASSERT_EQ(npc.stepCount, c.steps.size()) << c.what;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto& [type, arg, frames] = c.steps[i];
      EXPECT_EQ(npc.steps[i].action, type) << c.what << " step " << i;
      EXPECT_EQ(npc.steps[i].arg, arg) << c.what << " step " << i;
      EXPECT_EQ(npc.steps[i].until, NpcCond(2, frames)) << c.what << " step " << i;
    }
    TearDown();
  }
  BtlNpc& npc = Scene(24, 5, 5, 9, 9);
  npc.mode = 4;
  npc.modeTimer = 1000;
  NpcEnemyPlan(npc);
  EXPECT_EQ(npc.state, kNpcWait) << "24 without a bomb to put down";
}

TEST_F(Enemies, WalksWaitForTheLastStepsRest) {
  for (const int chara : {18, 19, 22, 23, 25}) {
    BtlNpc& npc = Scene(chara, 5, 5, 12, 9);
    npc.modeTimer = npc.actTimer = 1000;
    // While the last step's rest is running, the plan step leaves the state alone and so comes
    // round again; with the rest at 0 the same call hands over to the goal state.
    npc.state = kNpcPlan;
    npc.stepWait = 3;
    NpcEnemyPlan(npc);
    EXPECT_EQ(npc.state, kNpcPlan) << chara;
    npc.stepWait = 0;
    NpcEnemyPlan(npc);
    EXPECT_EQ(npc.state, kNpcGoal) << chara;
    TearDown();
  }
}

TEST_F(Enemies, SidewaysRunAndBackOffTakeTheirDirectionsFirst) {
  // The order in which directions are tried is random, so one run could avoid the facing by luck;
  // forty make that unlikely.
  for (int i = 0; i < 40; ++i) {
    BtlNpc& npc = Scene(20, 5, 5, 12, 9);
    SprObjSetDir(npc.chara, 3);
    NpcEnemyRoute(npc);
    ASSERT_GE(npc.stepCount, 1);
    EXPECT_NE(npc.steps[0].arg, 3) << "the facing only when nothing else is open";
    EXPECT_LE(npc.stepCount, 3);
    TearDown();
  }
  BtlNpc& boxed = Scene(20, 5, 5, 12, 9);
  SprObjSetDir(boxed.chara, 3);
  // Walls to the left, above and below leave the right as the one way out, which is the enemy's
  // facing. The run must then take it after all.
  for (const auto& [x, y] : {std::pair{4, 5}, {5, 4}, {5, 6}}) FieldMapSetAttr(unsigned(x), unsigned(y), CELL_HARD);
  NpcEnemyRoute(boxed);
  ASSERT_GE(boxed.stepCount, 1);
  EXPECT_EQ(boxed.steps[0].arg, 3);

  // The player stands to the right on the same row, so backing off leads left to (4, 5), and the
  // limit allows three queues of it.
  BtlNpc& npc = Scene(23, 5, 5, 9, 5);
  npc.mode = 1;
  npc.planKind = 24;
  SprObjSetDir(npc.chara, 3);
  NpcEnemyRoute(npc);
  EXPECT_EQ(Route(npc), (Cells{{4, 5}}));
  EXPECT_EQ(npc.stepLimit, 3);
}

TEST_F(Enemies, Boss27CrossesItsLanesAtTheRightParities) {
  // Crossing needs an odd column and an even row when facing up or down, and an even column and an
  // odd row when facing left or right. So (5, 4) crosses with facing 0 or 2, (4, 5) with 1 or 3,
  // and (5, 5) and (4, 4) do not.
  const std::tuple<int, int, int, bool> cases[] = {  // column, row, facing, crossing
      {5, 4, 0, true}, {5, 4, 2, true}, {5, 4, 1, false}, {4, 5, 3, true}, {4, 5, 1, true},
      {4, 5, 0, false}, {5, 5, 0, false}, {4, 4, 3, false},
  };
  for (const auto& [x, y, facing, crossing] : cases) {
    BtlNpc& npc = Scene(27, x, y, 1, 1);
    npc.mode = 1;
    // The count has to be above 0 here, because in mode 1 a count of 0 leads to mode 3, whatever
    // the cell.
    npc.modeCount = 4;
    SprObjSetDir(npc.chara, facing);
    EXPECT_EQ(NpcEnemyModeChoice(npc, false), crossing ? 1 : 0) << x << "," << y << " facing " << facing;
    EXPECT_EQ(npc.mode, crossing ? 2 : 1);
    TearDown();
  }
  // One whole round: mode 0 goes to 1 with a count of 8 and the slot's flag set, an exhausted
  // count goes to 3, and 3 returns to 0 with 300 frames of rest and the flag cleared.
  BtlNpc& npc = Scene(27, 5, 5, 9, 9);
  EXPECT_EQ(NpcEnemyModeChoice(npc, false), 1);
  EXPECT_EQ(npc.mode, 1);
  EXPECT_EQ(npc.modeCount, 8);
  EXPECT_EQ(BtlPsGetFlag27(1), 1);
  npc.modeCount = 0;
  NpcEnemyModeChoice(npc, false);
  EXPECT_EQ(npc.mode, 3);
  NpcEnemyModeChoice(npc, false);
  EXPECT_EQ(npc.mode, 0);
  EXPECT_EQ(npc.modeTimer, 300);
  EXPECT_EQ(BtlPsGetFlag27(1), 0);
}

TEST_F(Enemies, Boss29DropsItsBombsAsTheHopTimeRunsDown) {
  // A bomb is due once the timer is down to 120 frames for each one counted: at 360 with a count
  // of 3, at 240 with 2, at 120 with 1. At 360 with a count of 2 it is still too early, and a
  // count of 0 drops none.
  const std::tuple<int, int, bool> cases[] = {  // modeTimer, modeCount, to mode 5
      {361, 3, false}, {360, 3, true}, {360, 2, false}, {241, 2, false}, {240, 2, true},
      {240, 1, false}, {121, 1, false}, {120, 1, true}, {120, 0, false},
  };
  for (const auto& [timer, count, bomb] : cases) {
    BtlNpc& npc = Scene(29, 5, 5, 9, 9);
    // Gives the boss bombs to put down, as in the other tests that need an enemy able to bomb.
    BtlPsSetItem(1, kItemBombUp, 2);
    npc.mode = 1;
    npc.modeTimer = timer;
    npc.modeCount = std::uint8_t(count);
    SprObjSetMode(npc.chara, 4);
    NpcEnemyModeChoice(npc, false);
    EXPECT_EQ(npc.mode, bomb ? 5 : 1) << timer << " " << count;
    TearDown();
  }
}

TEST_F(Enemies, Boss31WalksItsRoutePointsRoundAndTurnsFromTheWall) {
  BtlNpc& npc = Scene(31, 1, 5, 9, 9);
  npc.mode = 4;
  npc.modeCount = 1;
  // Index 15 is the last route point, so the next one is 0 again. The turn also uses up one of the
  // mode's count, and the last turn waits 240 frames where the earlier ones below wait 150.
  npc.routeIndex = 15;
  NpcEnemyPlan(npc);
  EXPECT_EQ(npc.routeIndex, 0);
  EXPECT_EQ(npc.modeCount, 0);
  EXPECT_EQ(SprObjGetDir(npc.chara), 3) << "column 1 turns right";
  ASSERT_EQ(npc.stepCount, 2);
  EXPECT_EQ(npc.steps[0].action, 13);
  EXPECT_EQ(npc.steps[1].until, NpcCond(2, 240));
  // Column 13 turns left, row 1 down and row 9 up, away from the nearby wall; on (5, 5) the facing
  // 2 set below is kept.
  const std::tuple<int, int, int> turns[] = {{13, 5, 1}, {5, 1, 0}, {5, 9, 2}, {5, 5, 2}};
  for (const auto& [x, y, d] : turns) {
    BtlNpc& boss = Scene(31, x, y, 9, 9);
    boss.mode = 4;
    boss.modeCount = 3;
    SprObjSetDir(boss.chara, 2);
    NpcEnemyPlan(boss);
    EXPECT_EQ(SprObjGetDir(boss.chara), d) << x << "," << y;
    EXPECT_EQ(boss.steps[1].until, NpcCond(2, 150));
    TearDown();
  }
  // The route run: toward point 0, (7, 1), at most 21 steps.
  BtlNpc& walker = Scene(31, 3, 9, 13, 9);
  // Point 0 lies four columns and eight rows away, so twelve steps are enough and fit into one
  // queue. The limit of 0 means that the queue is not refilled.
  walker.mode = 1;
  walker.routeIndex = 0;
  NpcEnemyRoute(walker);
  const Cells cells = Route(walker);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells.back(), std::pair(7, 1));
  EXPECT_EQ(walker.stepLimit, 0);
  // Puts the boss on the resting position of (7, 1): half a cell across, 1792 units down. Being
  // there with its action timer run out takes it to mode 3.
  walker.chara->x = 7 * 4096 + 2048;
  walker.chara->y = 1 * 4096 + 1792;
  walker.actTimer = 0;
  EXPECT_EQ(NpcEnemyModeChoice(walker, false), 1);
  EXPECT_EQ(walker.mode, 3);
}

TEST_F(Enemies, LongWaitsRunAsSeveralCounts) {
  // A frame count has eight bits in the end condition, at most 255, so a wait of 600 frames needs
  // at least three steps. The sum starts at step 1 because step 0 is the action itself.
  BtlNpc& npc = Scene(30, 5, 5, 9, 9);
  npc.mode = 1;
  NpcEnemyPlan(npc);
  int frames = 0;
  for (int i = 1; i < npc.stepCount; ++i) {
    EXPECT_EQ(npc.steps[i].action, 0);
    frames += (npc.steps[i].until >> 8) & 0xff;
  }
  EXPECT_EQ(npc.steps[0].action, 12);
  EXPECT_EQ(frames, 600);
}

// Bosses 27 and 30 keep to the field's inside: no queued cell in the outer three rings from any
// start cell, in every mode that walks.
TEST_F(Enemies, BorderBossesNeverQueueIntoTheOuterRings) {
  for (const auto& [w, h] : {std::pair{21, 15}, {15, 11}})
    for (const int chara : {27, 30})
      for (int mode = 0; mode <= 1; ++mode) {
        // Counts the cells that were really looked at, so that a route builder which queues
        // nothing cannot pass.
        int queued = 0;
        for (int x = 1; x < w - 1; ++x)
          for (int y = 1; y < h - 1; ++y) {
            BtlNpc& npc = Scene(chara, x, y, w / 2, h / 2, w, h);
            npc.mode = std::uint8_t(mode);
            npc.modeCount = 8;
            npc.planKind = 23;
            NpcEnemyRoute(npc);
            for (int i = 0; i < npc.stepCount; ++i) {
              const std::uint32_t until = npc.steps[i].until;
              // The low seven bits name the condition. Only the centred one carries a cell; a
              // frame condition keeps its count in the same bits, and reading it as a column would
              // be meaningless.
              if ((until & 0x7f) != kNpcCondCentred) continue;  // a one-frame step stays in its cell
              const int cx = (until >> 8) & 0xff, cy = (until >> 16) & 0xff;
              ++queued;
              // On the field of 21 by 15 this leaves columns 3 to 17 and rows 3 to 11, on the one
              // of 15 by 11 columns 3 to 11 and rows 3 to 7.
              EXPECT_TRUE(cx > 2 && cy > 2 && cx < w - 3 && cy < h - 3)
                  << chara << " from " << x << "," << y << " to " << cx << "," << cy;
            }
            TearDown();
          }
        EXPECT_GT(queued, 0) << chara << " mode " << mode;
      }
}

// The side step after putting a bomb down turns a quarter from the facing: with facing 0 or 3
// the turn must stay a direction, never the bomb button or an undefined shift.
TEST_F(Enemies, CarrierSideStepStaysADirection) {
  for (const int facing : {0, 3})
    for (int draw = 0; draw < 2; ++draw) {
      BtlNpc& npc = Scene(22, 5, 5, 9, 9);
      npc.mode = 2;
      npc.prevMode = 0;
      SprObjSetDir(npc.chara, facing);
      // In mode 2 this character gives the plan up unless a bomb lies on its cell.
      BtlBombSet(BtlPsGetObj(0), 0, 1, 5, 5);
      // Fixes the coming draw of two, so that both sides are tried for each facing.
      RandAhead(2, std::uint32_t(draw));
      NpcEnemyPlan(npc);
      ASSERT_EQ(npc.state, kNpcRun);
      EXPECT_EQ(npc.planKind, 17);
      ASSERT_EQ(npc.stepCount, 3);
      EXPECT_EQ(npc.steps[0].action, 4);
      EXPECT_EQ(npc.steps[1].until, NpcCond(2, 35));
      EXPECT_EQ(npc.steps[2].action, 5);
      const int side = npc.steps[2].arg;
      // The turn has to wrap: facing 0 with draw 0 gives 3, facing 3 with draw 1 gives 0. Without
      // it they would be -1, an undefined shift, and 4, which sets bit 0x10, the bomb button.
      EXPECT_EQ(side, draw ? (facing + 1) % 4 : (facing + 3) % 4) << "facing " << facing;
      NpcStepRun(npc, npc.steps[2]);
      EXPECT_EQ(std::bitset<16>(npc.padDir & 0xf).count(), 1u);
      EXPECT_EQ(npc.padDir & 0x10, 0);
      TearDown();
    }
}

TEST_F(Enemies, StraightRunWalksAtMost31CellsAndStopsAtWalls) {
  BtlNpc& npc = Scene(12, 1, 1, 1, 1, 60, 3);  // a corridor: only right is open; stops 10 in 100
  BtlPsGetObj(0)->x = 58 * 4096;
  npc.planKind = 4;
  std::size_t longest = 0;
  // With a chance of 10 in 100 to stop at a cell, thirty cells in a row pass about four times in a
  // hundred, so 2000 runs are ample to meet the limit of 31.
  for (int i = 0; i < 2000; ++i) {
    // The enemy itself does not move, so with an emptied queue every pass starts from column 1
    // again and the first step is to column 2.
    npc.stepCount = npc.stepIndex = 0;
    NpcEnemyRoute(npc);
    ASSERT_EQ(npc.state, kNpcRun);
    const Cells cells = Route(npc);
    ASSERT_GE(cells.size(), 1u);
    longest = std::max(longest, cells.size());
    for (std::size_t j = 0; j < cells.size(); ++j) ASSERT_EQ(cells[j], std::pair(int(2 + j), 1));
    EXPECT_EQ(npc.goalX, cells.back().first);
  }
  EXPECT_EQ(longest, 31u);
  // The block on column 4 leaves columns 2 and 3, hence two steps at the most.
  FieldMapSetAttr(4, 1, CELL_SOFT);
  for (int i = 0; i < 20; ++i) {
    npc.stepCount = npc.stepIndex = 0;
    NpcEnemyRoute(npc);
    EXPECT_LE(Route(npc).size(), 2u) << "the soft block stops the run";
  }
}

// Whichever single way out of a box is open, the run takes it, however the random start falls.
TEST_F(Enemies, StraightRunFindsTheOneOpenWay) {
  for (int open = 0; open < 4; ++open) {
    // The search begins at a random direction; repeating it covers the different starts for the
    // same opening.
    for (int i = 0; i < 40; ++i) {
      BtlNpc& npc = Scene(12, 7, 5, 1, 1);
      for (int d = 0; d < 4; ++d)
        if (d != open) FieldMapSetAttr(7 + kBtlDirSteps[d].col, 5 + kBtlDirSteps[d].row, CELL_HARD);
      npc.planKind = 4;
      NpcEnemyRoute(npc);
      ASSERT_EQ(npc.state, kNpcRun) << "open " << open;
      const Cells cells = Route(npc);
      ASSERT_GE(cells.size(), 1u);
      for (std::size_t j = 0; j < cells.size(); ++j) {
        const int n = int(j) + 1;
        // The run has to stay on one straight line: its step n lies n cells from (7, 5) in the
        // open direction.
        ASSERT_EQ(cells[j], std::pair(7 + n * kBtlDirSteps[open].col, 5 + n * kBtlDirSteps[open].row)) << "open " << open;
      }
      EXPECT_EQ(std::pair(int(npc.goalX), int(npc.goalY)), cells.back()) << "open " << open;
      TearDown();
    }
  }
}

TEST_F(Enemies, LineUpTakesOneStepAndSetsTheLimit) {
  BtlNpc& npc = Scene(11, 5, 5, 9, 5);
  npc.planKind = 23;
  NpcEnemyRoute(npc);
  EXPECT_EQ(Route(npc), (Cells{{6, 5}}));
  // A limit of -1 lets the executor refill the queue without counting, so lining up goes one cell
  // at a time and looks again after each.
  EXPECT_EQ(npc.stepLimit, -1);

  BtlNpc& blocked = Scene(11, 5, 5, 9, 5);
  blocked.planKind = 23;
  // A bomb on the one cell toward the player ends the walk, and the limit goes back to 0 so that
  // it is not taken for one still under way.
  FieldMapSetAttr(6, 5, CELL_BOMB);
  NpcEnemyRoute(blocked);
  EXPECT_EQ(blocked.state, kNpcWait);
  EXPECT_EQ(blocked.stepLimit, 0);

  BtlNpc& walking = Scene(11, 5, 5, 9, 8);  // off the line, still walking: keeps its facing
  walking.planKind = 23;
  // The limit of -1 is what marks a walk as under way. Off the line, the enemy then goes on up to
  // (5, 4), although the player is down at (9, 8).
  walking.stepLimit = -1;
  SprObjSetDir(walking.chara, 2);
  NpcEnemyRoute(walking);
  EXPECT_EQ(Route(walking), (Cells{{5, 4}}));
}

TEST_F(Enemies, ChaseAndSoftBlockPassing) {
  BtlNpc& npc = Scene(25, 5, 5, 10, 5);
  NpcEnemyRoute(npc);
  EXPECT_EQ(Route(npc), (Cells{{6, 5}, {7, 5}, {8, 5}}));

  for (const auto& [chara, first] : {std::pair{11, std::pair{5, 6}}, {14, std::pair{6, 5}}}) {
    BtlNpc& liner = Scene(chara, 5, 5, 9, 5);
    // The soft block stands between the enemy and the player, and walls close the cells above and
    // to the left. The cell below stays open, yet 11 does not use it to get round the block.
    FieldMapSetAttr(6, 5, CELL_SOFT);
    FieldMapSetAttr(5, 4, CELL_HARD);
    FieldMapSetAttr(4, 5, CELL_HARD);
    liner.planKind = 23;
    NpcEnemyRoute(liner);
    if (chara == 11) {
      EXPECT_EQ(liner.state, kNpcWait) << "the soft block holds 11 in line";
    } else {
      EXPECT_EQ(Route(liner), (Cells{first})) << "14 walks through soft blocks";
    }
  }
}

TEST_F(Enemies, KickAwayStepsBackFromABomb) {
  BtlNpc& npc = Scene(16, 5, 5, 12, 9);
  SprObjSetDir(npc.chara, 3);
  // The bomb lies straight ahead of an enemy facing right. The first step goes back to (4, 5), and
  // the second leaves the row, which is why it must keep column 4.
  BtlBombSet(BtlPsGetObj(0), 0, 1, 6, 5);
  npc.planKind = 22;
  NpcEnemyRoute(npc);
  const Cells cells = Route(npc);
  ASSERT_GE(cells.size(), 2u);
  EXPECT_EQ(cells[0], std::pair(4, 5));
  EXPECT_EQ(cells[1].first, 4) << "then to a side";
  EXPECT_LE(cells.size(), 31u);
}

// A kick-away run ends where its last step leads and runs; with a wall ahead it turns aside, and
// boxed in with no bomb ahead it has no step to take and gives the plan up.
TEST_F(Enemies, KickAwayRunsToItsLastCellOrGivesUpWhenBoxedIn) {
  BtlNpc& npc = Scene(16, 5, 5, 12, 9);
  SprObjSetDir(npc.chara, 3);
  npc.planKind = 22;
  NpcEnemyRoute(npc);
  ASSERT_EQ(npc.state, kNpcRun);
  const Cells cells = Route(npc);
  ASSERT_GE(cells.size(), 1u);
  EXPECT_EQ(cells[0], std::pair(6, 5)) << "on ahead while no bomb is there";
  EXPECT_EQ(std::pair(int(npc.goalX), int(npc.goalY)), cells.back());
  TearDown();

  BtlNpc& walled = Scene(16, 5, 5, 12, 9);  // a wall ahead and no bomb: it turns aside
  SprObjSetDir(walled.chara, 3);
  FieldMapSetAttr(6, 5, CELL_HARD);
  walled.planKind = 22;
  NpcEnemyRoute(walled);
  ASSERT_EQ(walled.state, kNpcRun);
  const Cells aside = Route(walled);
  ASSERT_GE(aside.size(), 1u);
  EXPECT_TRUE(aside[0] == std::pair(5, 4) || aside[0] == std::pair(5, 6)) << aside[0].first << "," << aside[0].second;
  TearDown();

  BtlNpc& boxed = Scene(16, 5, 5, 12, 9);
  SprObjSetDir(boxed.chara, 3);
  // Closes the four neighbours, so there is neither a way on nor a way aside.
  for (int d = 0; d < 4; ++d) FieldMapSetAttr(5 + kBtlDirSteps[d].col, 5 + kBtlDirSteps[d].row, CELL_HARD);
  boxed.planKind = 22;
  NpcEnemyRoute(boxed);
  EXPECT_EQ(boxed.state, kNpcWait);
}

// Puts the character on the cell that queued step i leads to.
void Reach(BtlNpc& npc, int i) {
  // The centred position of a cell is 2048 units across but 1792 down, not the exact middle. The
  // executor takes the step as finished there.
  npc.chara->x = int((npc.steps[i].until >> 8) & 0xff) * 4096 + 2048;
  npc.chara->y = int((npc.steps[i].until >> 16) & 0xff) * 4096 + 1792;
}

// Ends queues by putting the character on each queue's last cell; how many ended the plan or ran.
int EndQueues(BtlNpc& npc, int most) {
  int ended = 0;
  while (npc.state == kNpcRun && ended < most) {
    // Jumps straight to the last step, as if the earlier ones had been walked, so that one
    // executor call decides between ending the plan and refilling it. The cap on the loop is
    // needed for a limit of -1, which would refill on and on.
    npc.stepIndex = std::uint8_t(npc.stepCount - 1);
    Reach(npc, npc.stepIndex);
    NpcExecute(npc);
    ++ended;
    if (npc.state == kNpcRun) {
      EXPECT_EQ(npc.stepIndex, 0) << "a new queue in the same frame";
    }
  }
  return ended;
}

TEST_F(Enemies, ExecutorRefillsEndsAfterTheCountAndAbortsOnAModeChange) {
  // A limit of 3 gives three queues, 0 gives the single one already built, and -1 is still running
  // when the helper stops at five.
  for (const auto& [limit, ended, state] : {std::tuple{3, 3, kNpcWait}, {0, 1, kNpcWait}, {-1, 5, kNpcRun}}) {
    // The long field keeps the player out of reach. Five queues of three cells take the enemy from
    // column 3 to 18, still ten from column 28, so character 25 does not change its mode, which
    // would abort the plan.
    BtlNpc& npc = Scene(25, 3, 5, 28, 5, 30, 11);
    npc.stepLimit = limit;
    NpcEnemyRoute(npc);
    EXPECT_EQ(EndQueues(npc, 5), ended) << "limit " << limit;
    EXPECT_EQ(npc.state, state) << "limit " << limit;
    TearDown();
  }

  BtlNpc& watcher = Scene(25, 3, 5, 12, 5);
  NpcEnemyRoute(watcher);
  ASSERT_EQ(watcher.stepCount, 3);
  Reach(watcher, 0);
  // The enemy has just reached (4, 5), so the player on (6, 5) is two columns away and within its
  // reach of three. The mode changes while two steps are left; they are thrown away and the enemy
  // is marked to think afresh.
  BtlPsGetObj(0)->x = 6 * 4096 + 2048;  // the player comes near: mode 1 between two steps
  NpcExecute(watcher);
  EXPECT_EQ(watcher.mode, 1);
  EXPECT_EQ(watcher.state, kNpcWait);
  EXPECT_EQ(watcher.firstThink, 1);
  EXPECT_EQ(watcher.stepCount, 0);
}

// The re-plan turn runs an enemy's mode choice whatever mode it is in: in a mode of its own
// (not only 0 and 2) it looks again and leaves it once the mode's end holds.
TEST_F(Enemies, ReplanTurnLooksAgainInEveryMode) {
  struct Case {
    const char* what;
    int chara, mode, px, py, actTimer, newMode;
  };
  const Case cases[] = {
      {"11 watching loses the line", 11, 1, 9, 6, 0, 0},
      {"19 recovering rests", 19, 3, 9, 9, 0, 4},
      {"20 away from bombs", 20, 1, 9, 9, 0, 3},
  };
  for (const Case& c : cases) {
    BtlNpc& npc = Scene(c.chara, 5, 5, c.px, c.py);
    BtlSetupSetKind(0, 1);  // the player: a human slot
    npc.mode = std::uint8_t(c.mode);
    npc.modeTimer = 50;
    npc.actTimer = c.actTimer;
    npc.firstThink = 0;
    // Gives slot 1 the re-plan turn in the drive that follows; with firstThink at 0 it does not
    // think for being new. A changed mode leaves the enemy in the scan state, at the start of a
    // new plan.
    BtlNpcGetBlock()->thinker = 1;
    BtlNpcCtrlDrive();
    EXPECT_EQ(npc.mode, c.newMode) << c.what;
    EXPECT_EQ(npc.prevMode, c.mode) << c.what;
    EXPECT_EQ(npc.state, kNpcScan) << c.what;
    TearDown();
  }
  // The same turn also reaches the random timer of 11: off the line in mode 1 it leaves with 90 to
  // 149 frames in place of 50.
  BtlNpc& watcher = Scene(11, 5, 5, 9, 6);
  BtlSetupSetKind(0, 1);
  watcher.mode = 1;
  watcher.modeTimer = 50;
  watcher.firstThink = 0;
  BtlNpcGetBlock()->thinker = 1;
  BtlNpcCtrlDrive();
  EXPECT_GE(watcher.modeTimer, 90);
  EXPECT_LE(watcher.modeTimer, 149);
}

// A step limit of three queues holds in the modes that walk by it, also those other than 0 and 2:
// 21 chasing in mode 4, 23 and 24 backing off in mode 1.
TEST_F(Enemies, StepLimitHoldsInEveryMode) {
  for (const auto& [chara, mode, kind] : {std::tuple{21, 4, 23}, {23, 1, 24}, {24, 1, 24}, {23, 0, 23}}) {
    BtlNpc& npc = Scene(chara, 15, 5, 28, 5, 30, 11);
    npc.mode = std::uint8_t(mode);
    npc.planKind = std::uint8_t(kind);
    // Both timers have to outlast the queues, because a mode change would end the plan before the
    // limit does.
    npc.modeTimer = npc.actTimer = 1000;  // no mode choice moves on
    NpcEnemyRoute(npc);
    EXPECT_EQ(npc.stepLimit, 3) << chara << " mode " << mode;
    EXPECT_EQ(EndQueues(npc, 5), 3) << chara << " mode " << mode;
    EXPECT_EQ(npc.state, kNpcWait) << chara << " mode " << mode;
    EXPECT_EQ(npc.mode, mode) << chara;
    TearDown();
  }
}

// An enemy's buttons stay pressed until its steps let go: character 19's cross from its shot
// through the wait after it; a general-brain player's cross is released in the next frame.
TEST_F(Enemies, EnemiesHoldTheirCrossButton) {
  for (const auto& [chara, held] : {std::pair{19, true}, {0, false}}) {
    BtlNpc& npc = Scene(chara, 5, 5, 9, 9);
    BtlSetupSetKind(0, 1);
    npc.padButtons = 0x20;
    npc.planKind = 17;
    npc.planCheck = NpcCond(1);
    npc.stepCount = npc.stepIndex = 0;
    // The wait of 40 frames outlasts the 30 driven below, so the plan is still running at each
    // check and a released button cannot come from its end.
    NpcAppend(npc, 0, -1, NpcCond(2, 40));
    npc.state = kNpcRun;
    for (int f = 0; f < 30; ++f) {
      BtlNpcCtrlDrive();
      ASSERT_EQ(npc.state, kNpcRun) << chara << " frame " << f;
      EXPECT_EQ((NpcGetPad(1) & 0x20) != 0, held) << chara << " frame " << f;
    }
    TearDown();
  }
}

// A few hundred frames of the battle's character control and the computer players' drive with
// enemies in slots 1..3 and the player standing still: the enemies walk, pressing one direction.
TEST_F(Enemies, StoryEnemiesWalkAboutTheField) {
  Scene(11, 3, 3, 7, 5);
  Npc(2, 22, 11, 7);
  Npc(3, 25, 3, 7);
  for (int slot = 1; slot <= 3; ++slot) BtlNpcGet(slot)->modeTimer = 0;
  int moved[4] = {};
  std::pair<int, int> last[4];
  for (int slot = 1; slot <= 3; ++slot) last[slot] = {BtlPsGetObj(slot)->x >> 12, BtlPsGetObj(slot)->y >> 12};
  for (int f = 0; f < 600; ++f) {
    for (int slot = 1; slot <= 3; ++slot) {
      // The pad worked out by the last drive is what moves the characters in this frame; the drive
      // after it then sees their new positions and sets the pad for the next.
      pads[std::size_t(slot)] = NpcGetPad(slot);
      ASSERT_LE(std::bitset<4>(pads[std::size_t(slot)] & 0xf).count(), 1u) << "slot " << slot;
      // Allows bits 0 to 5, 10 and 11 and rejects the rest.
      ASSERT_EQ(pads[std::size_t(slot)] & ~0xc3fu, 0u);
    }
    Frames(1);
    BtlNpcCtrlDrive();
    for (int slot = 1; slot <= 3; ++slot) {
      const std::pair cell{BtlPsGetObj(slot)->x >> 12, BtlPsGetObj(slot)->y >> 12};
      // Counts changes of cell, not of position, so an enemy that merely shifts within its cell
      // does not pass as walking.
      if (cell != last[slot]) ++moved[slot];
      last[slot] = cell;
      const int mode = BtlNpcGet(slot)->mode;
      ASSERT_TRUE(mode <= 5 || mode == 10);
    }
  }
  for (int slot = 1; slot <= 3; ++slot) EXPECT_GE(moved[slot], 3) << "slot " << slot;
}

}  // namespace
