/*
 * Checks the stage code of the battle from the definition table up to the final release. The plain
 * tests read tables by type; the Stage fixture builds a setup and a stage record for type 2, and
 * the Gimmicks fixture on top of it points that record at its own definition, whose function table
 * logs calls. The object tests fill the pool with BtlStageInitGimmicks, then compare the log in
 * gCalls with the expected order. The release tests log into gSteps in the same way. Both logs are
 * globals shared by the tests, so each is cleared before the part under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"

namespace {

// ---- Definitions ----------------------------------------------------------------------------

struct DefCase {
  int type, width, height;
  // Base names without the extension; an empty string means the definition's name must be empty
  // too.
  const char* models[4];
  int soft, family, objects;
  std::vector<int> items;  // the item row, zeros after it
};

TEST(StageDef, TheTableGivesEachTypeItsStage) {
  const DefCase cases[] = {
      {0, 27, 11, {"map01_bg", "map01_stag", "", "map01_SB"}, 15, 0, 0, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {3, 27, 11, {"map04_bg", "map04_bg_o1", "map04_bg_o2", "map04_sb"}, 15, 3, 17, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {10, 21, 15, {"on11", "bg09", "bg09_sky", "bg09_sb"}, 15, 10, 54, {0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}},
      {11, 21, 15, {"bg12", "on12", "", "bg12_sb"}, 15, 11, 58, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {14, 15, 11, {"bg15", "bg15_sky", "", "bg15_sb"}, 0, 14, 1, {1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1}},
      {16, 27, 11, {"map04_bg", "map04_bg_o1", "map04_bg_o2", "map04_sb"}, 20, 3, 17, {}},
      {19, 21, 15, {"bg09", "on10", "bg09_sky", "bg09_sb"}, 17, 9, 29, {}},
      {21, 15, 11, {"map01_bg", "map16_stag", "", "map01_SB"}, 20, 0, 0, {4, 4, 3, 2, 2, 2}},
      {25, 15, 11, {"map05L_bg", "map05_bg_o1", "map05_bg_o2", "map05_sb"}, 20, 4, 8, {4, 4, 3, 2, 2, 2}},
      {32, 15, 11, {"bg12", "lan27", "", "bg12_sb"}, 20, 11, 40, {4, 4, 3, 2, 2, 2}},
      {35, 15, 11, {"bg15", "bg15_sky", "", "bg15_sb"}, 0, 14, 0, {4, 4, 3, 2, 2, 2}},
      {36, 15, 11, {"map01_bg", "map16_stag", "", "map01_SB"}, 0, 0, 0, {}},
      {37, 21, 15, {"bg06", "on06", "bg06_sky", "bg06_sb"}, 15, 5, 8, {}},
      {38, 15, 11, {"bg15", "bg15_sky", "", "bg15_sb"}, 0, 14, 1, {}},
  };
  for (const DefCase& c : cases) {
    SCOPED_TRACE(c.type);
    const StageDef* def = BtlStageDefGet(c.type);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->width, c.width);
    EXPECT_EQ(def->height, c.height);
    // A name gets its extension only when there is one: "map01_bg" is compared as
    // "map01_bg.qms.psp.qmr", while "" stays "".
    for (int m = 0; m < 4; ++m)
      EXPECT_EQ(std::string(def->models[m]), *c.models[m] ? std::string(c.models[m]) + ".qms.psp.qmr" : "") << m;
    EXPECT_STREQ(def->models[kStageModelSoftBurn], "bsof.qms.psp.qmr");
    EXPECT_STREQ(def->models[kStageModelSoftBurnMotion], "bsof.qms.qmm");
    EXPECT_EQ(def->softCount, c.soft);
    EXPECT_EQ(def->gimmickFamily, c.family);
    EXPECT_EQ(def->gimmickCount, c.objects);
    std::vector<int> row(c.items);
    // Pads the short row with zeros, so {} stands for a row of zeros. kStageItemKinds must not
    // drop below the 13 values listed for type 0, or resize would cut them off unnoticed.
    row.resize(kStageItemKinds);
    for (int hero = 0; hero < kStageItemRows; ++hero)
      EXPECT_EQ(std::vector<int>(def->items[hero], def->items[hero] + kStageItemKinds), row) << hero;
  }
}

// The size is held in two tables, the stage definition and the cell layout. A size changed in one
// of them alone fails here.
TEST(StageDef, EveryTypeHasAStageWhoseFieldMatchesItsLayout) {
  for (int t = 0; t < kStageTypes; ++t) {
    const StageDef* def = BtlStageDefGet(t);
    ASSERT_NE(def, nullptr) << t;
    EXPECT_NE(def->models[kStageModelMain][0], 0) << t;
    EXPECT_EQ(def->width, FieldMapLayout(t).width) << t;
    EXPECT_EQ(def->height, FieldMapLayout(t).height) << t;
  }
  // The first values outside the range on both sides give null, so a caller can test the result
  // instead of the type.
  EXPECT_EQ(BtlStageDefGet(-1), nullptr);
  EXPECT_EQ(BtlStageDefGet(kStageTypes), nullptr);
}

// ---- The stage record -----------------------------------------------------------------------

class Stage : public ::testing::Test {
 protected:
  void SetUp() override {
    BtlSetupAlloc();
    BtlSetupReset();
    ASSERT_EQ(BtlStageCreateInfo(2), 0);
  }
  void TearDown() override {
    // The steps tables are locals of the test bodies and no longer exist here, so the pointer is
    // reset before anything is released.
    BtlStageSetSteps(nullptr);
    // These calls also run after tests that already called BtlStageTerm or never made a map or
    // player records, so each has to accept that there is nothing left to free.
    BtlStageFreeInfo();
    BtlPsDelete();
    FieldMapFree();
    BtlSetupFree();
  }
};

// The first signal wins: 5 is dropped while 3 is pending and gets in only after the clear.
TEST_F(Stage, ASignalIsKeptUntilCleared) {
  BtlStageSetSignal(3);
  BtlStageSetSignal(5);
  EXPECT_EQ(BtlStageGetSignal(), 3);
  BtlStageClearSignal();
  BtlStageSetSignal(5);
  EXPECT_EQ(BtlStageGetSignal(), 5);
}

TEST_F(Stage, StartCornersFollowTheShuffleRule) {
  BtlSetupSetStartShuffle(0);
  BtlStageSetStartOrder();
  for (int slot = 0; slot < kStartCorners; ++slot) EXPECT_EQ(BtlStageGetStartCorner(slot), slot);
  BtlSetupSetStartShuffle(1);
  bool moved = false;
  // One shuffle may give the unshuffled order by chance, so a single changed order in 20 rounds is
  // enough. With 120 equally likely orders, 20 unchanged rounds in a row would practically not
  // occur.
  for (int round = 0; round < 20; ++round) {
    BtlStageSetStartOrder();
    std::vector<int> corners;
    for (int slot = 0; slot < kStartCorners; ++slot) corners.push_back(BtlStageGetStartCorner(slot));
    // Has to come before the sort, which puts the corners back in rising order and would hide each
    // move.
    moved |= corners != std::vector<int>{0, 1, 2, 3, 4};
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<int>{0, 1, 2, 3, 4}));
  }
  EXPECT_TRUE(moved);
}

// The answer needs both type and mode: type 16 has a door in mode 2 but none in mode 0. On the 27
// by 11 field of type 16 the cell (25, 9) is the far corner just inside the outer ring; on the 21
// by 15 field of type 37 the cell (10, 7) is the centre.
TEST(StageDoor, FixedDoorCellsByTypeAndMode) {
  struct Case {
    int type, mode, answer, col, row;
  };
  const Case cases[] = {{15, 2, 1, 25, 9}, {16, 2, 1, 25, 9}, {17, 2, 1, 25, 9}, {18, 2, 1, 19, 13},
                        {20, 2, 1, 19, 13}, {37, 0, 1, 10, 7}, {16, 0, 0, 0, 0}, {14, 2, 0, 0, 0},
                        {0, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    // Reset for each case, so a refused one must leave the zeros or write zeros, and no cell of
    // the case before can pass for an answer.
    int col = 0, row = 0;
    EXPECT_EQ(BtlStageDoorCell(c.type, c.mode, &col, &row), c.answer) << c.type << " " << c.mode;
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(row, c.row);
  }
}

// ---- Gimmick objects and their dispatch -----------------------------------------------------

// Units that record every call; an object covers the cells of column 2 + its kind, rows 1..2.
std::vector<std::string> gCalls;
// Logs "init 3" for the object of table entry 3, and the bare word when there is no object.
void Record(const char* what, const GimmickObj* obj) {
  gCalls.push_back(std::string(what) + (obj ? " " + std::to_string(obj->tableIndex) : ""));
}
// The entries are positional and must keep the order of StageGimmickUnits. The lambdas capture
// nothing, hence the global log. The hit test is the one function here that logs nothing, so
// queries leave gCalls unchanged.
const StageGimmickUnits kRecording = {
    [](const StageDef*) { Record("stage", nullptr); },
    [](GimmickObj* obj, const StageDef*) { Record("init", obj); },
    [](GimmickObj* obj) { Record("release", obj); },
    [](GimmickObj* obj) { Record("update", obj); },
    [](GimmickObj* obj, int col, int row) { return int(col == 2 + obj->tableIndex && row >= 1 && row <= 2); },
    [](GimmickObj* obj, int kind) { Record(("event0/" + std::to_string(kind)).c_str(), obj); },
    [](GimmickObj* obj, int kind) { Record(("event1/" + std::to_string(kind)).c_str(), obj); },
    nullptr,
};

// Replaces the record's definition by a copy with four table entries, of which 0, 2 and 3 become
// objects. Tests may change entries or units, but have to call Use again before they create the
// objects.
class Gimmicks : public Stage {
 protected:
  void SetUp() override {
    Stage::SetUp();
    gCalls.clear();
    // Each byte tells its own offset: 0x43 found in an object came from offset 3.
    for (int i = 0; i < kGimmickDataBytes; ++i) data[i] = std::uint8_t(0x40 + i);
    // Entry 1 is not created; entry 2 has no initial data.
    entries = {{1, data}, {0, data}, {1, nullptr}, {1, data}};
    Use(kRecording);
  }
  // Takes the address of the entries' storage, so it must be repeated after the vector was
  // reassigned, which may move that storage.
  void Use(const StageGimmickUnits& units) {
    def = *BtlStageDefGet(2);
    def.units = units;
    def.gimmickTable = entries.data();
    // The count is one byte, so more than 255 entries would wrap to a smaller number.
    def.gimmickCount = std::uint8_t(entries.size());
    // The record now points into the fixture. That holds until TearDown frees the record, as the
    // members are destroyed later.
    BtlStageGet()->def = &def;
  }
  StageDef def{};
  std::uint8_t data[kGimmickDataBytes];
  std::vector<GimmickEntry> entries;
};

TEST_F(Gimmicks, CreationTakesTheFlaggedEntriesWithTheirData) {
  BtlStageInitGimmicks();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"stage", "init 0", "init 2", "init 3"}));
  ObjPool* pool = BtlStageGetGimmickPool();
  int n = 0;
  // Objects are matched by their table index, so the check doesn't depend on the order in which
  // the pool lists them.
  for (void* e = pool->First(); e; e = pool->Next(e), ++n) {
    const auto* obj = static_cast<const GimmickObj*>(e);
    SCOPED_TRACE(obj->tableIndex);
    EXPECT_EQ(obj->entry, &entries[std::size_t(obj->tableIndex)]);
    EXPECT_EQ(obj->poolIndex, pool->IndexOf(obj));
    if (obj->tableIndex == 2) {
      EXPECT_EQ(obj->cleared, 0);
      EXPECT_EQ(obj->attr, 0);
      EXPECT_EQ(obj->rest[19], 0);
    } else {
      // The data is copied after the byte behind attr was cleared, so it brings that byte too.
      EXPECT_EQ(obj->cleared, 0x43);
      // Offsets 1 and 2 of the data land in state and attr. The value 0x40 + 23 in rest[19] shows
      // that rest begins at offset 4.
      EXPECT_EQ(obj->state, 0x41);
      EXPECT_EQ(obj->attr, 0x42);
      EXPECT_EQ(obj->rest[19], 0x40 + 23);
    }
  }
  EXPECT_EQ(n, 3);
}

// Without the object function the stage function is skipped as well: the log stays empty, not just
// free of "init" lines.
TEST_F(Gimmicks, AStageWithoutObjectInitCreatesNothing) {
  StageGimmickUnits units = kRecording;
  units.gimmickCreate = nullptr;
  Use(units);
  BtlStageInitGimmicks();
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(BtlStageGetGimmickPool()->First(), nullptr);
}

TEST_F(Gimmicks, AFullPoolLeavesTheRestUncreated) {
  entries.assign(kGimmickPoolSize + 5, {1, nullptr});
  Use(kRecording);
  BtlStageInitGimmicks();
  // One "stage" call plus one "init" for each pool slot; the five surplus entries produce no call
  // at all.
  EXPECT_EQ(gCalls.size(), std::size_t(1 + kGimmickPoolSize));
  EXPECT_EQ(gCalls.back(), "init " + std::to_string(kGimmickPoolSize - 1));
}

TEST_F(Gimmicks, EventsReachTheObjectsOfTheirKind) {
  BtlStageInitGimmicks();
  gCalls.clear();
  BtlStageUpdateGimmicks();
  // The first argument picks the event function, the second the kind of object it goes to. The log
  // reads "event1/3 3": event, kind passed on, object index.
  BtlStageCallGimmick(1, 3);
  BtlStageCallGimmick(0, 2);
  BtlStageCallGimmick(0, 1);  // no live object of kind 1
  BtlStageReleaseGimmicks();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"update 0", "update 2", "update 3", "event1/3 3", "event0/2 2",
                                              "release 0", "release 2", "release 3"}));
}

TEST_F(Gimmicks, HitTestsAnswerKindAttrAndTheFirstInnerCell) {
  BtlStageInitGimmicks();
  // Column 4 is 2 + 2, so object 2 answers. The attribute is asked at column 5, because object 3
  // has data and returns 0x42, where object 2 would give 0, the same as a miss.
  EXPECT_EQ(BtlStageGetGimmickAt(4, 1), 2);
  EXPECT_EQ(BtlStageGetGimmickAttr(5, 2), 0x42);
  EXPECT_EQ(BtlStageGetGimmickAt(4, 3), -1);
  EXPECT_EQ(BtlStageGetGimmickAttr(4, 3), 0);
  int col = -1, row = -1;
  // The query takes a pool index, not a table index, so it is looked up from the object.
  const int index = BtlStageGetGimmickPool()->IndexOf(BtlStageGetGimmickPool()->First());
  EXPECT_EQ(BtlStageQueryGimmick(index, &col, &row), 1);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(BtlStageQueryGimmick(kGimmickPoolSize - 1, &col, &row), 0);  // not live
}

// The objects are created as usual here; with a null hit function they still can't be found, and
// each query gives its miss value.
TEST_F(Gimmicks, WithoutAHitTestNothingAnswers) {
  StageGimmickUnits units = kRecording;
  units.gimmickHit = nullptr;
  Use(units);
  BtlStageInitGimmicks();
  int col = 0, row = 0;
  EXPECT_EQ(BtlStageGetGimmickAt(2, 1), -1);
  EXPECT_EQ(BtlStageGetGimmickAttr(2, 1), 0);
  EXPECT_EQ(BtlStageQueryGimmick(0, &col, &row), 0);
}

// ---- Release order --------------------------------------------------------------------------

std::vector<std::string> gSteps;
// A lambda without captures, so name must be a string literal and not a local variable.
#define STEP(name) [] { gSteps.push_back(name); }

TEST_F(Gimmicks, TermReleasesInItsOrder) {
  BtlStageInitGimmicks();
  // The map and the player records must exist beforehand, or the checks inside the npc and data
  // steps would prove nothing.
  ASSERT_EQ(FieldMapCreate(15, 11, 21), 0);
  ASSERT_EQ(BtlPsCreate(), 0);
  gSteps.clear();
  BtlStageSteps steps{};
  steps.charaRemove = [](int slot) { gSteps.push_back("chara " + std::to_string(slot)); };
  steps.bombRemoveAll = STEP("bombs");
  steps.revenantRemoveAll = STEP("revenants");
  steps.pbTerm = STEP("pb");
  steps.itemTerm = STEP("items");
  steps.messageTerm = STEP("messages");
  steps.fireTerm = STEP("fire");
  steps.softTerm = STEP("soft");
  // Logs a different text if the player records are already gone, which pins the removal of the
  // npcs before BtlPsDelete.
  steps.npcDelete = [] { gSteps.push_back(BtlPsExists() ? "npc" : "npc after the players"); };
  // The battle data goes last: a stage record or map still present at this point changes the
  // logged text and fails the comparison.
  steps.freeBattleData = [] { gSteps.push_back(BtlStageGet() || FieldMapGet() ? "data too early" : "data"); };
  BtlStageSetSteps(&steps);
  gCalls.clear();
  BtlStageTerm();
  EXPECT_EQ(gSteps, (std::vector<std::string>{"chara 0", "chara 1", "chara 2", "chara 3", "chara 4", "bombs",
                                              "revenants", "pb", "items", "messages", "fire", "soft", "npc",
                                              "data"}));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"release 0", "release 2", "release 3"}));
  EXPECT_EQ(BtlStageGet(), nullptr);
  EXPECT_FALSE(BtlPsExists());
}

// The character step depends on the player records and is skipped without them. The steps left
// null by steps{} must be skipped too, so "pb" is the only entry.
TEST_F(Stage, TermWithoutPlayerRecordsRemovesNoCharacter) {
  gSteps.clear();
  BtlStageSteps steps{};
  steps.charaRemove = [](int) { gSteps.push_back("chara"); };
  steps.pbTerm = STEP("pb");
  BtlStageSetSteps(&steps);
  BtlStageTerm();
  EXPECT_EQ(gSteps, std::vector<std::string>{"pb"});
}

TEST_F(Stage, ANetworkFailureEndsTheSetUpBeforeAnyArchive) {
  BtlSetupSetMode(kBtlModeVersus);
  BtlStageSteps steps{};
  // The failed exchange returns -1, and BtlStageInit reports it as its own code -2.
  steps.netExchange = [](int) { return -1; };
  BtlStageSetSteps(&steps);
  EXPECT_EQ(BtlStageInit(21), -2);
  const vlibDataHandle* handles = BtlArcHandles();
  EXPECT_TRUE(std::all_of(handles, handles + kBtlArcHandles, [](vlibDataHandle h) { return h == 0; }));
  // The release has to cope with a set-up that stopped halfway, with no archive opened and no
  // world made.
  BtlStageTerm();
  EXPECT_EQ(BtlStageGetWorld(), nullptr);
}

}  // namespace
