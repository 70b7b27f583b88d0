// The families' behaviour, by the numbers of their stages.
#include <utility>
#include <vector>

#include "games/krakel/battle/btl_ctrl.h"
#include "engine/graphics/v3dparticle.h"
#include "games/krakel/gimmick/gimmick_draw.h"
#include "games/krakel/gimmick/tests/gimmick_fixture.h"

namespace {

// ---- Warp holes ---------------------------------------------------------------------------------

using Warp = GimmickStage;

TEST_F(Warp, HolesKeepTheirNeighboursClearAndAnswerOnlyTheirCell) {
  Begin(22);
  for (auto [c, r] : {std::pair{3, 5}, {7, 3}, {7, 7}, {11, 5}}) {
    EXPECT_EQ(Cell(c, r) & 0xff8000, 0x808000u) << c << ", " << r;
    for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      EXPECT_EQ(Cell(c + dc, r + dr) & 0xff8000, 0x800000u);
      EXPECT_EQ(BtlStageGetGimmickAt(c + dc, r + dr), -1);
    }
  }
  EXPECT_EQ(BtlStageGetGimmickAt(7, 7), 2);
}

// Hole 2 of five: the four draw ranges name the other holes in order.
TEST_F(Warp, ADrawNamesEveryOtherHoleOnceAndOnlyAfterAWarp) {
  Begin(1);
  const std::pair<int, int> cases[] = {{0, 0}, {199, 1}, {200, 3}, {399, 4}};
  for (auto [draw, hole] : cases) {
    draws = {draw};
    BtlStageCallGimmick(0, 2);
    EXPECT_EQ(Attr(2), hole) << "draw " << draw;
  }
  draws = {0};
  Obj(2)->state = 1;  // not ready: the event leaves the destination
  BtlStageCallGimmick(0, 2);
  EXPECT_EQ(Attr(2), 4);
  BtlStageCallGimmick(0, 9);  // no such object
}

// ---- Belts and conveyors ------------------------------------------------------------------------

using Belt = GimmickStage;

TEST_F(Belt, EachTypePushesByTheTable) {
  Begin(2);
  const int kPush[18][2] = {{0, 256},    {-256, 0},    {0, -256},   {256, 0},  {-256, 256}, {-256, -256},
                            {256, -256}, {256, 256},   {256, 256},  {-256, 256}, {-256, -256}, {256, -256},
                            {0, 256},    {-256, 0},    {0, -256},   {256, 0},  {0, 0},      {0, 0}};
  for (int type = 0; type < 18; ++type) {
    Obj(0)->attr = std::uint8_t(type);
    BtlStageSetPushX(99);
    BtlStageSetPushY(99);
    BtlStageCallGimmick(0, 0);
    EXPECT_EQ(BtlStageGetPushX(), kPush[type][0]) << "type " << type;
    EXPECT_EQ(BtlStageGetPushY(), kPush[type][1]) << "type " << type;
  }
}

TEST_F(Belt, TheLayoutTurnsAtItsCorners) {
  Begin(2);
  const std::pair<std::pair<int, int>, int> cells[] = {
      {{3, 2}, 0}, {{3, 7}, 8}, {{9, 7}, 15}, {{11, 3}, 6}, {{15, 7}, 4}, {{11, 5}, 2}, {{23, 3}, 10}, {{17, 3}, 13}};
  for (auto [cell, type] : cells) {
    EXPECT_EQ(BtlStageGetGimmickAttr(cell.first, cell.second), type) << cell.first << ", " << cell.second;
    EXPECT_EQ(Cell(cell.first, cell.second) & CELL_GIMMICK, CELL_GIMMICK);
  }
}

class Conveyor : public GimmickStage {
 protected:
  static inline std::vector<int> popUps;
  void Begin(int record) {
    GimmickStage::Begin(record);
    popUps.clear();
    BtlCtrlHooks hooks{};
    hooks.message = [](int id, int, int) { popUps.push_back(id); };
    BtlCtrlSetHooks(&hooks);
  }
  std::vector<int> Types() {
    std::vector<int> types;
    ForEachLive([&](GimmickObj* o) { types.push_back(o->attr); });
    return types;
  }
  void Step(int col, int row) { BtlStageCallGimmick(1, BtlStageGetGimmickAt(col, row)); }
};

TEST_F(Conveyor, ASwitchReversesOnlyItsOwnLoopAndTwiceRestores) {
  Begin(11);
  const std::vector<int> start = Types();
  Step(7, 7);
  const std::vector<int> once = Types();
  EXPECT_EQ(popUps, std::vector<int>{28});
  const std::pair<int, int> swapped[] = {{0, 2}, {1, 3}, {4, 11}, {5, 8}, {6, 9}, {7, 10}};
  for (std::size_t i = 2; i < start.size(); ++i) {
    const bool loop0 = i < 30;
    int want = start[i];
    for (auto [a, b] : swapped) want = loop0 && start[i] == a ? b : loop0 && start[i] == b ? a : want;
    EXPECT_EQ(once[i], want) << "cell " << i;
  }
  EXPECT_EQ(BtlStageGetGimmickAttr(7, 7), 16);
  Step(7, 7);
  EXPECT_EQ(Types(), start);
}

// Record 32's switches keep their own flags: a second switch first only catches up, and turns the
// conveyors on its next step.
TEST_F(Conveyor, SharedSwitchesCatchUpBeforeTurning) {
  Begin(32);
  const std::vector<int> start = Types();
  Step(7, 2);
  const std::vector<int> turned = Types();
  EXPECT_NE(turned, start);
  EXPECT_EQ(BtlStageGetGimmickAttr(3, 3), 1);  // group 1: 6 <-> 1
  Step(7, 8);
  EXPECT_EQ(Types(), turned);
  Step(7, 8);
  EXPECT_EQ(Types(), start);
  EXPECT_TRUE(popUps.empty());
}

// ---- Panels and tops ----------------------------------------------------------------------------

using Panel = GimmickStage;

TEST_F(Panel, RecordsMarkTheirPanelsAndAHoleIsSolid) {
  const std::pair<int, std::uint32_t> records[] = {{3, 0x808000}, {16, 0x8000}, {24, 0x8000}};
  for (auto [record, bits] : records) {
    Begin(record);
    const int panel = record == 24 ? 2 : 0;
    const int col = Obj(panel)->rest[2], row = Obj(panel)->rest[3];
    EXPECT_EQ(Cell(col, row) & 0xff8000, bits) << record;
    BtlStageCallGimmick(0, panel);
    BtlStageCallGimmick(0, panel);
    EXPECT_EQ(Cell(col, row) & 0xff8000, bits | 0x700000) << record;
    TearDown();
  }
}

TEST_F(Panel, TwoExplosionsBreakAndTheHoleMendsOnThe301stFrame) {
  Begin(3);
  BtlStageCallGimmick(0, 0);
  Pass(300);
  BtlStageCallGimmick(0, 0);
  EXPECT_EQ(State(0), 3);
  Pass(150);
  BtlStageCallGimmick(0, 0);  // a hole ignores it and keeps its count
  EXPECT_EQ(State(0), 3);
  Pass(150);
  EXPECT_EQ(State(0), 3);
  Pass(1);
  EXPECT_EQ(State(0), 2);
  EXPECT_EQ(Cell(1, 7) & 0x700000, 0u);
  Pass(301);
  EXPECT_EQ(State(0), 1);
}

TEST_F(Panel, ATopsCentreFiresARingAndItsArmsAnswerNothing) {
  Begin(3);
  EXPECT_EQ(BtlStageGetGimmickAt(5, 7), 13);
  EXPECT_EQ(BtlStageGetGimmickAttr(5, 7), 1);
  EXPECT_EQ(BtlStageGetGimmickAt(6, 7), -1);
  EXPECT_EQ(Cell(6, 7) & 0x808000, 0x808000u);
  BtlStageCallGimmick(0, 13);
  ASSERT_NE(BtlFireGetAt(5, 7), nullptr);
  EXPECT_EQ(BtlFireGetOwnerAt(5, 7), -1);
  EXPECT_EQ(State(13), 1);
}

// ---- Pillars ------------------------------------------------------------------------------------

using Pillar = GimmickStage;

TEST_F(Pillar, GroupsLowerAndRiseOnTheirTimesWithOneSoundEach) {
  Begin(10);
  const int early = 0, late = 3;  // (2, 2) in an early block, (8, 2) in a late one
  const std::pair<int, std::pair<int, int>> steps[] = {
      // frame passes so far, {state of the early pillar, state of the late one}
      {300, {1, 1}}, {301, {2, 1}}, {331, {2, 1}}, {332, {3, 1}}, {750, {3, 1}},
      {751, {3, 2}}, {752, {4, 2}}, {781, {4, 2}}, {782, {4, 3}}, {783, {1, 3}}};
  int done = 0;
  for (auto [frames, states] : steps) {
    Pass(frames - done);
    done = frames;
    EXPECT_EQ(State(early), states.first) << "frame " << frames;
    EXPECT_EQ(State(late), states.second) << "frame " << frames;
  }
  // The early group's rising starts while the late group's lowering still sounds: no new sound.
  EXPECT_EQ(sounds, (std::vector<int>{20, 20}));
}

TEST_F(Pillar, ABlastPassesOnlyALoweredPillar) {
  Begin(31);
  EXPECT_EQ(Cell(2, 4) & 0x708000, 0x708000u);
  Pass(301);
  EXPECT_EQ(Cell(2, 4) & 0x708000, 0x708000u) << "lowering";
  Pass(31);
  EXPECT_EQ(Cell(2, 4) & 0x708000, 0x308000u);
  EXPECT_EQ(Attr(0), 1);
  int fixed = 0;
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 15; ++c) fixed += (Cell(c, r) & 0x408000) == 0x400000;
  EXPECT_EQ(fixed, 12);
}

}  // namespace

namespace {

// ---- Arrows and deflectors ----------------------------------------------------------------------

using Deflect = GimmickStage;

TEST_F(Deflect, CornerArmsAreMarkedButSilentAndACrossPasses) {
  Begin(29);
  // The corner at (13, 9), orientation 2: arms up and left.
  EXPECT_EQ(BtlStageGetGimmickAttr(13, 9), 2);
  for (auto [c, r] : {std::pair{13, 8}, {12, 9}}) {
    EXPECT_EQ(Cell(c, r) & 0x808000, 0x808000u) << c << ", " << r;
    EXPECT_EQ(BtlStageGetGimmickAt(c, r), -1);
  }
  EXPECT_EQ(Cell(14, 9) & 0x808000, 0u);
  // The cross at (5, 3) lets everything through; its arms answer nothing.
  EXPECT_EQ(BtlStageGetGimmickAttr(5, 3), 4);
  EXPECT_EQ(BtlFireTurnDir(4, 1), 1);
  EXPECT_EQ(BtlStageGetGimmickAt(5, 4), -1);
  // The battle core turns by the answering corner's orientation.
  const int kTurn[4][4] = {{-1, 0, 3, -1}, {-1, -1, 1, 0}, {1, -1, -1, 2}, {3, 2, -1, -1}};
  for (int attr = 0; attr < 4; ++attr)
    for (int dir = 0; dir < 4; ++dir) EXPECT_EQ(BtlFireTurnDir(attr, dir), kTurn[attr][dir]) << attr << ", " << dir;
}

TEST_F(Deflect, ArrowsPointAndLeaveRoomForSoftBlocks) {
  Begin(25);
  EXPECT_EQ(BtlStageGetGimmickAttr(5, 7), 2);
  EXPECT_EQ(BtlStageGetGimmickAttr(13, 9), 2);
  EXPECT_EQ(Cell(5, 7) & 0x808000, 0x8000u);
}

// ---- Speed panels -------------------------------------------------------------------------------

using Speed = GimmickStage;

TEST_F(Speed, RollsGiveLevelsAtTheirThresholds) {
  // Record 26 in table order: four full rolls, two fast rolls; the stop panels take no draw.
  draws = {0, 19, 20, 99, 0, 59};
  Begin(26);
  const int levels[] = {1, 1, 2, 5, 3, 5, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Attr(i), levels[i]) << "panel " << i;
  draws = {39, 40, 60, 80, 20, 40};
  BtlStageUpdateGimmicks();
  Pass(299);
  EXPECT_EQ(Attr(0), 1) << "a level lasts 301 frames";
  Pass(1);
  const int next[] = {2, 3, 4, 5, 4, 5, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Attr(i), next[i]) << "panel " << i;
}

TEST_F(Speed, TheBigStagesRollAfterAUseAndTheSmallOneCountsAFrame) {
  draws = {0};
  Begin(5);
  EXPECT_EQ(Attr(0), 1);
  draws = {99};
  BtlStageCallGimmick(0, 0);
  EXPECT_EQ(Attr(0), 5);
  EXPECT_EQ(Get16(0, 4), 0);
  BtlStageCallGimmick(0, 6);  // a stop panel never changes
  EXPECT_EQ(Attr(6), 0);
  TearDown();
  draws = {0};
  Begin(26);
  BtlStageCallGimmick(0, 0);
  EXPECT_EQ(Attr(0), 1);
  EXPECT_EQ(Get16(0, 4), 1);
}

// ---- Turning bars -------------------------------------------------------------------------------

using Bar = GimmickStage;

TEST_F(Bar, TheFirstTurnSweepsTheDiagonalOnThe301stFrame) {
  Begin(6);
  EXPECT_EQ(Cell(5, 4) & 0x708000, 0x708000u);
  Pass(300);
  EXPECT_EQ(State(0), 2);
  Pass(1);
  ASSERT_EQ(State(0), 3);
  for (auto [c, r] : {std::pair{4, 4}, {5, 4}, {5, 3}, {4, 3}}) EXPECT_EQ(Cell(c, r) & 0x708000, 0x708000u) << c << ", " << r;
  EXPECT_EQ(sounds.front(), 20);
  Pass(30);
  EXPECT_EQ(State(0), 2);
  EXPECT_EQ(Attr(0), 2);
  for (auto [c, r] : {std::pair{5, 4}, {5, 3}}) EXPECT_EQ(Cell(c, r) & 0x708000, 0u) << c << ", " << r;
  EXPECT_EQ(Cell(4, 3) & 0x708000, 0x708000u);
}

TEST_F(Bar, ABarBlockedInBothSensesWaitsAgain) {
  Begin(6);
  static std::vector<int> popUps;  // pop-ups on this bar's pivot
  popUps.clear();
  BtlCtrlHooks hooks{};
  hooks.message = [](int id, int col, int row) {
    if (col == 4 && row == 4) popUps.push_back(id);
  };
  BtlCtrlSetHooks(&hooks);
  // The bar at (4, 4) points right: sense 0 sweeps (5, 3) to (4, 3), sense 1 (5, 5) to (4, 5).
  Place(0, 0, 5, 3);
  Place(1, 0, 4, 5);
  Pass(301);
  EXPECT_EQ(State(0), 2);
  EXPECT_EQ(Get16(0, 6), 0) << "the wait restarts";
  FieldMapClearAttr(4, 5, 0x2);
  Pass(301);
  EXPECT_EQ(State(0), 3);
  EXPECT_EQ(Byte(0, 4), 1) << "the sense that was free is kept";
  EXPECT_EQ(popUps, std::vector<int>{27});
}

// ---- Barrels ------------------------------------------------------------------------------------

using Barrel = GimmickStage;

TEST_F(Barrel, AFuseBlinksAndExplodesOnThe91stFrame) {
  for (int record : {13, 34}) {
    Begin(record);
    const int col = Byte(0, 8), row = Byte(0, 9);
    BtlStageCallGimmick(0, 0);
    EXPECT_EQ(Cell(col, row) & 0x8000, record == 13 ? 0x8000u : 0u) << record;
    std::vector<int> flashes;  // frames on which the warning colour comes on
    for (int f = 1; f <= 90; ++f) {
      const int before = Byte(0, 5);
      Pass(1);
      if (!before && Byte(0, 5)) flashes.push_back(f);
    }
    ASSERT_FALSE(flashes.empty());
    EXPECT_EQ(flashes.front(), record == 34 ? 14 : 7) << record;
    EXPECT_EQ(flashes.size(), 6u) << record;
    EXPECT_EQ(State(0), 3);
    Pass(1);
    EXPECT_EQ(State(0), 4);
    EXPECT_EQ(Attr(0), 1);
    EXPECT_NE(BtlFireGetAt(col, row), nullptr);
    EXPECT_EQ(Cell(col, row) & 0x8000, 0x8000u);
    EXPECT_EQ(sounds, std::vector<int>{20});
    BtlStageCallGimmick(0, 0);  // a blast on an exploded barrel lights nothing
    EXPECT_EQ(State(0), 4);
    TearDown();
  }
}

TEST_F(Barrel, SmokeLasts151FramesAndTheSmallStagesDropTheCellMeanwhile) {
  for (int record : {13, 20}) {
    Begin(record);
    const int col = Byte(0, 8), row = Byte(0, 9);
    BtlStageCallGimmick(0, 0);
    Pass(91);
    BtlStageCallGimmick(1, 0);
    EXPECT_EQ(State(0), 5);
    EXPECT_EQ(Byte(0, 4), 0) << "the first smoke pair";
    EXPECT_EQ(Cell(col, row) & 0x8000, record == 13 ? 0x8000u : 0u);
    Pass(150);
    EXPECT_EQ(State(0), 5);
    Pass(1);
    EXPECT_EQ(State(0), 2);
    EXPECT_EQ(Attr(0), 0);
    EXPECT_EQ(Byte(0, 4), 255) << "the pair given back";
    EXPECT_EQ(Cell(col, row) & 0x8000, 0x8000u);
    TearDown();
  }
}

// A pair is free only when both its nodes are: another user holding the second node of the first
// pair sends the smoke to the next pair; with every pair taken the barrel smokes invisibly.
TEST_F(Barrel, SmokeTakesAPairWhoseNodesAreBothFree) {
  Begin(13);
  gimmick::SetEffect(1, new vlib::graphics::v3dparticle(1));
  const auto smoke = [this](int barrel) {
    BtlStageCallGimmick(0, barrel);
    Pass(91);
    BtlStageCallGimmick(1, barrel);
    return Byte(barrel, 4);
  };
  EXPECT_EQ(smoke(0), 9);
  EXPECT_FALSE(gimmick::EffectFree(9));
  EXPECT_FALSE(gimmick::EffectFree(10));
  for (int k = 18; k < kGimmickEffectNodes; k += 9) gimmick::SetEffect(k, new vlib::graphics::v3dparticle(1));
  EXPECT_EQ(smoke(1), 255) << "every pair busy";
  Pass(151);
  EXPECT_EQ(State(1), 2) << "ready again all the same";
  EXPECT_EQ(State(0), 2);
  EXPECT_TRUE(gimmick::EffectFree(9) && gimmick::EffectFree(10)) << "the pair given back";
}

// A barrel released while its fuse burns leaves no gimmick bit behind, on every barrel stage.
TEST_F(Barrel, ReleaseMidFuseClearsTheCell) {
  for (int record : {13, 20, 34}) {
    Begin(record);
    const int col = Byte(0, 8), row = Byte(0, 9);
    BtlStageCallGimmick(0, 0);
    Pass(10);
    BtlStageReleaseGimmicks();
    EXPECT_EQ(Cell(col, row) & 0x8000, 0u) << record;
    TearDown();
  }
}

}  // namespace

namespace {

// ---- Fans ---------------------------------------------------------------------------------------

using Fan = GimmickStage;

TEST_F(Fan, CalmAndWindAlternateAndTheWindPushesEveryFrame) {
  draws = {50, 49};  // first wind right, second left
  Begin(30);
  const int leftFan = 1, rightFan = 6;  // (0, 1) blows right, (14, 1) blows left
  EXPECT_EQ(Cell(0, 1) & 0x8000, 0x8000u);
  Pass(450);
  EXPECT_EQ(BtlStageGetPushX(), 0);
  EXPECT_EQ(State(leftFan), 1);
  Pass(1);
  EXPECT_EQ(BtlStageGetPushX(), 256) << "the first wind on the 451st frame";
  Pass(1);
  EXPECT_EQ(State(leftFan), 2);
  EXPECT_EQ(State(rightFan), 1);
  for (int f = 0; f < 238; ++f) {
    BtlStageSetPushX(0);  // what the battle core leaves does not matter: the wind holds
    Pass(1);
  }
  EXPECT_EQ(BtlStageGetPushX(), 0) << "the wind holds the push only while it blows";
  TearDown();
}

TEST_F(Fan, WindPhasesLast241FramesAndCalms451) {
  // The 14 rows draw every frame of the first wind (99: none blows) before the second wind's draw.
  draws = {50};
  draws.insert(draws.end(), 241 * 14, 99);
  draws.push_back(49);
  Begin(9);
  std::vector<std::pair<int, int>> phases;  // (frame, push X) at each change
  int push = 0;
  for (int f = 1; f <= 1400; ++f) {
    Pass(1);
    if (BtlStageGetPushX() != push) phases.emplace_back(f, push = BtlStageGetPushX());
  }
  const std::vector<std::pair<int, int>> want = {{451, 256}, {692, 0}, {1143, -256}, {1384, 0}};
  EXPECT_EQ(phases, want);
}

// A row blows from the windward edge once its draw is at most 2, holds its effect node through the
// wind and gives it back when the calm begins; with every node taken it waits.
TEST_F(Fan, RowsBlowFromTheWindwardEdgeAndGiveTheirNodesBack) {
  // The wind blows left; the first row waits a frame (the other nine with it), then blows.
  draws = {49, 3, 99, 99, 99, 99, 99, 99, 99, 99, 99, 2};
  Begin(30);
  const int firstRow = 21 - 10, dustRow = firstRow + 5;
  Pass(451);
  EXPECT_EQ(State(firstRow), 3) << "a draw of 3 keeps it waiting";
  Pass(1);
  EXPECT_EQ(State(firstRow), 2);
  EXPECT_EQ(Attr(firstRow), 255) << "the wind's direction";
  EXPECT_EQ(Byte(firstRow, 5), 13) << "from the right edge";
  const int node = Byte(firstRow, 4);
  EXPECT_FALSE(gimmick::EffectFree(node));
  Pass(240);
  EXPECT_EQ(State(firstRow), 3) << "the calm ends the row's blowing";
  EXPECT_EQ(Byte(firstRow, 4), 255);
  EXPECT_TRUE(gimmick::EffectFree(node));
  TearDown();

  draws = {50};
  Begin(30);
  for (int i = 0; i < kGimmickEffectNodes; ++i) gimmick::SetEffect(i, new vlib::graphics::v3dparticle(1));
  Pass(451);
  for (int f = 0; f < 5; ++f) {
    draws.push_back(0);
    Pass(1);
  }
  EXPECT_EQ(State(dustRow), 3) << "no node free";
  EXPECT_EQ(Byte(dustRow, 4), 255);
}

// ---- Searchlights -------------------------------------------------------------------------------

using Searchlight = GimmickStage;

TEST_F(Searchlight, ThreeColoursAlwaysDifferAndChangeAfter1351Frames) {
  draws = {0, 0, 150, 150, 599};  // the second light meets red taken twice, then takes blue
  Begin(7);
  EXPECT_EQ(Attr(1), 0);
  EXPECT_EQ(Attr(2), 1);
  EXPECT_EQ(Attr(3), 5);
  for (int f = 0; f < 1351 * 2; f += 50) {
    Pass(50);
    EXPECT_NE(Attr(1), Attr(2));
    EXPECT_NE(Attr(2), Attr(3));
    EXPECT_NE(Attr(1), Attr(3));
  }
  TearDown();
  Begin(7);
  const int first = Attr(1);
  Pass(1350);
  EXPECT_EQ(Attr(1), first);
  Pass(1);
  EXPECT_NE(Attr(1), first);
}

TEST_F(Searchlight, ALightTakes50FramesACell) {
  // Record 7's light starting at (5, 4): a run along its row to column 7.
  draws = {0, 100, 200, 50, 6};  // white, red, blue; then a run along the row to column 1 + 6
  Begin(7);
  Pass(1);  // picks the target and starts moving
  EXPECT_EQ(Byte(1, 12), 7);
  EXPECT_EQ(Byte(1, 10), 4);
  Pass(49);
  EXPECT_EQ(Byte(1, 6), 6);
  EXPECT_EQ(Byte(1, 8), 0);
  Pass(50);
  EXPECT_EQ(Byte(1, 6), 7);
  EXPECT_EQ(Byte(1, 8), 0) << "it stops on the target's centre";
  EXPECT_EQ(Byte(1, 7), 4);
}

// ---- Dressing pads ------------------------------------------------------------------------------

using Dress = GimmickStage;

TEST_F(Dress, AColourLasts121FramesAndNeverRepeats) {
  draws = {0, 99};
  Begin(12);
  EXPECT_EQ(Attr(0), 5);
  EXPECT_EQ(Cell(5, 5) & 0x808000, 0x808000u);
  EXPECT_EQ(Cell(6, 5) & 0x808000, 0x800000u);
  draws = {0, 0, 20};  // red again twice, then blue
  Pass(120);
  EXPECT_EQ(Attr(0), 5);
  Pass(1);
  EXPECT_EQ(Attr(0), 6);
  EXPECT_TRUE(draws.empty());
}

TEST_F(Dress, AUsedPadGoesDarkFor241Frames) {
  Begin(33);
  const int colour = Attr(0);
  BtlStageCallGimmick(0, 0);
  EXPECT_EQ(State(0), 3);
  EXPECT_EQ(Attr(0), colour) << "still offered until the motion ends";
  Pass(1);
  EXPECT_EQ(Attr(0), 32);
  BtlStageCallGimmick(0, 0);  // a dark pad offers nothing
  EXPECT_EQ(State(0), 4);
  Pass(240);
  EXPECT_EQ(State(0), 4);
  Pass(1);
  EXPECT_EQ(State(0), 2);
  EXPECT_GE(Attr(0), 5);
  EXPECT_LE(Attr(0), 9);
}

// ---- The boss's light ---------------------------------------------------------------------------

using BossLight = GimmickStage;

TEST_F(BossLight, OnlyTheFlyingBossLightsItGreenYellowRedAndLandingSwitchesItOff) {
  Begin(14);
  SprObj* other = Place(1, 28, 5, 5);
  other->z = -4096;
  Pass(5);
  EXPECT_EQ(Attr(0), 255) << "another character in the air";
  other->type = 29;
  other->z = 0;
  Pass(5);
  EXPECT_EQ(Attr(0), 255) << "the boss on the floor";
  other->z = -4096;
  Pass(1);
  EXPECT_EQ(State(0), 1);
  EXPECT_EQ(Attr(0), 0);
  Pass(119);
  EXPECT_EQ(Attr(0), 0);
  Pass(1);
  EXPECT_EQ(Attr(0), 1);
  Pass(120);
  EXPECT_EQ(Attr(0), 1) << "yellow lasts 121 frames";
  Pass(1);
  EXPECT_EQ(Attr(0), 2);
  Pass(500);
  EXPECT_EQ(Attr(0), 2);
  other->z = 0;
  Pass(1);
  EXPECT_EQ(State(0), 2);
  EXPECT_EQ(Attr(0), 255);
}

}  // namespace
