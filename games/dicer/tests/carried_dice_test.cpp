// The carried dice over the real engine and the generated models: the die a walker rides is drawn a
// second time over the field (TRIAL's and the versus modes' records 101 and 102, PUZZLE's preview
// of the die's kind), only while the round plays and the scene mask asks for it.
#include <gtest/gtest.h>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/field/field.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/puzzle_world.h"

namespace {

using vlib::graphics::v3dModel;

constexpr int kMaskPlay = 0x11F, kMaskNoCarried = 0x11B;

bool Hidden(const v3dModel* m) { return m->hidden_ != 0; }

// The mode's scene entered and its field built as a round start builds it.
void EnterField(int records, int side) {
  SceneLoad();
  SceneShow();
  fieldContext.width = fieldContext.height = side;
  fieldContext.diceRecords = records;
  FieldSceneBuild(0);
}

// Die 5 stands on cell (3, 4) with a turn; walker 0 rides it, walker 1 stands on the floor.
void RideDieFive() {
  DiceRecord& d = diceRecords[5];
  d = DiceRecord{};
  d.state = kDieStanding;
  d.cellX = 3, d.cellY = 4;
  d.position[0] = 2500, d.position[1] = 0, d.position[2] = 3500, d.position[3] = 1;
  d.rotation[1] = 1.5707964f;
  d.linkOwner = kNoWalker;
  for (int i = 0; i < 2; ++i) {
    walkers[i] = WalkerRecord{};
    walkers[i].state = kWalkerNormal;
    walkers[i].dieUnder = kNoDie;
  }
  walkers[0].dieUnder = 5;
}

}  // namespace

TEST(CarriedDice, TrialDrawsTheRiddenDieAgainOverTheField) {
  dicer_test::OnConsole([] {
    dicer_test::FieldWorldOpen("trial0psp.arc", kModeTrial);
    EnterField(52, 7);
    RideDieFive();
    roundPhase = 1;
    SceneFieldStep(kMaskPlay, 52, 2);
    v3dModel* carried = scene.dice[101].model;
    ASSERT_NE(carried, nullptr);
    EXPECT_FALSE(Hidden(carried));
    EXPECT_EQ(carried->priority_, 12);
    EXPECT_FLOAT_EQ(carried->state_->matrix.m[12], 2500.0f);
    EXPECT_FLOAT_EQ(carried->state_->matrix.m[14], 3500.0f);
    EXPECT_NEAR(carried->state_->matrix.m[0], scene.dice[5].model->state_->matrix.m[0], 1e-5f) << "the same turn";
    EXPECT_EQ(diceRecords[101].state, kDieStanding);
    EXPECT_TRUE(Hidden(scene.dice[102].model)) << "walker 1 rides nothing";

    struct Case {
      const char* what;
      void (*change)();
      int mask;
    } const cases[] = {
        {"outside the play phase", [] { roundPhase = 4; }, kMaskPlay},
        {"without the carried bit", [] {}, kMaskNoCarried},
        {"an empty die", [] { diceRecords[5].state = kDieEmpty; }, kMaskPlay},
        {"a walker off the field", [] { walkers[0].state = kWalkerOut; }, kMaskPlay},
        {"the sentinel", [] { walkers[0].dieUnder = kNoDie; }, kMaskPlay},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      RideDieFive();
      roundPhase = 1;
      SceneFieldStep(kMaskPlay, 52, 2);
      ASSERT_FALSE(Hidden(carried));
      c.change();
      SceneFieldStep(c.mask, 52, 2);
      EXPECT_TRUE(Hidden(carried));
    }
    const int models = dicerWorld->count_;
    FieldSceneBuild(0);
    EXPECT_EQ(dicerWorld->count_, models) << "a new round's field replaces the carried dice's models";
    SceneRelease();
    EXPECT_EQ(scene.dice[101].model, nullptr);
    dicer_test::PuzzleWorldClose();
  });
}

// BATTLE shows both walkers' dice; WARS never shows a carried die.
TEST(CarriedDice, BattleShowsBothRidersAndWarsNone) {
  struct Case {
    const char* archive;
    int mode;
    bool shown;
  } const cases[] = {{"battlepsp.arc", kModeBattle, true}, {"warspsp.arc", kModeWars, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    dicer_test::OnConsole([&] {
      dicer_test::FieldWorldOpen(c.archive, c.mode);
      EnterField(c.mode == kModeWars ? 100 : 67, c.mode == kModeWars ? 10 : 8);
      RideDieFive();
      walkers[1].dieUnder = 5;
      roundPhase = 1;
      SceneFieldStep(kMaskPlay, scene.dieModelCount, 2);
      for (int n : {101, 102}) {
        SCOPED_TRACE(n);
        v3dModel* m = scene.dice[n].model;
        if (!c.shown) {
          EXPECT_TRUE(m == nullptr || Hidden(m));
          continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(Hidden(m));
        EXPECT_EQ(m->priority_, n == 101 ? 12 : 13);
      }
      SceneRelease();
      dicer_test::PuzzleWorldClose();
    });
  }
}

// PUZZLE shows the preview model of the ridden die's kind at the die's place, the others hidden.
TEST(CarriedDice, PuzzleShowsThePreviewOfTheRiddenDiesKind) {
  dicer_test::OnConsole([] {
    dicer_test::PuzzleWorldOpen();
    SceneLoad();
    SceneShow();
    PZbuildFixed(1);
    PuzzleSceneBuild(1);
    int die = -1;
    for (int i = 0; i < fieldContext.diceRecords && die < 0; ++i)
      if (diceRecords[i].state != kDieEmpty) die = i;
    ASSERT_GE(die, 0);
    diceRecords[die].kind = 3;  // stage 1's dice are all of kind 0
    walkers[0].state = kWalkerNormal;
    walkers[0].dieUnder = std::int16_t(die);
    roundPhase = 1;
    SceneFieldStep(kMaskPlay, scene.dieModelCount, 1);
    const int kind = diceRecords[die].kind;
    for (int k = 0; k < kDieKinds; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(!Hidden(scene.kindPreviews[k].model), k == kind);
      EXPECT_TRUE(Hidden(scene.dieKinds[k].model));
    }
    v3dModel* preview = scene.kindPreviews[kind].model;
    EXPECT_EQ(preview->priority_, 12);
    EXPECT_FLOAT_EQ(preview->state_->matrix.m[12], diceRecords[die].position[0]);
    EXPECT_FLOAT_EQ(preview->state_->matrix.m[14], diceRecords[die].position[2]);
    walkers[0].dieUnder = kNoDie;
    SceneFieldStep(kMaskPlay, scene.dieModelCount, 1);
    EXPECT_TRUE(Hidden(preview)) << "stepped off";
    SceneRelease();
    dicer_test::PuzzleWorldClose();
  });
}
