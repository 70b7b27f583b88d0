// The battle's pop-up messages: signs copied from the stage's templates (loaded from the built
// disc's data), their lives and fades, the limits on what shows, and the skills' two effects with
// the spray's marks on the field.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_font.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

int Live() {
  int n = 0;
  for (void* e = BtlFontGetPool()->First(); e; e = BtlFontGetPool()->Next(e)) ++n;
  return n;
}

BtlFont* First() { return static_cast<BtlFont*>(BtlFontGetPool()->First()); }

// Frames of the message update until the pool is empty; -1 after `limit`.
int FramesToGo(int limit = 200) {
  for (int f = 1; f <= limit; ++f) {
    BtlFontUpdateAll();
    if (Live() == 0) return f;
  }
  return -1;
}

class FontOnDisc : public BattleOnDisc {
 protected:
  void SetUp() override {
    BattleOnDisc::SetUp();
    const std::filesystem::path built = std::filesystem::path(KRAKEL_DATA).parent_path() / "datasrc";
    std::filesystem::copy(built / "font", base / "PSP_GAME/USRDIR/krakel/datasrc/font");
  }
  // Inside Run: a story stage with its message templates, entries open.
  static void OpenStage(int type) {
    BtlFontInstall();
    ASSERT_EQ(BtlStageInit(type), 0);
    BtlSetEntryLock(0);
    ASSERT_NE(BtlFontGetPool(), nullptr);
  }
};

// The skills' effects are particle frames in the world while their records live: the flash one
// 250-unit particle of 9 frames over the cell's centre, the spray up to 25 particles of 80 units
// for 90 frames, leaving 80 units on from the given position the way it faces; both leave the
// world with their records.
TEST_F(FontOnDisc, TheFlashAndTheSprayAreParticleFramesWhileTheyRun) {
  Run(0, 5, [] {
    OpenStage(5);
    const int before = BtlStageGetWorld()->count_;
    const float w = float(BtlGetMapWidth() / 2), h = float(BtlGetMapHeight() / 2);
    BtlFontEntry(3, 4, kFontIdFlash, 1, 0);
    BtlFontEntry(5 << 12 | 1024, 4 << 12 | 2048, kFontIdSpray, 1, 3);  // a quarter cell left of (5, 4)'s centre, towards column + 1
    ASSERT_EQ(Live(), 2);
    EXPECT_EQ(BtlStageGetWorld()->count_, before + 2);
    const vlib::graphics::v3dparticle* flash = BtlFontEffectOf(0);
    const vlib::graphics::v3dparticle* spray = BtlFontEffectOf(1);
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(spray, nullptr);
    qmxVector at{};
    flash->GetEmitPosition(&at);
    EXPECT_FLOAT_EQ(at.x, (3 - w) * 200);
    EXPECT_FLOAT_EQ(at.y, -250);
    EXPECT_FLOAT_EQ(at.z, (h - 4) * 200);
    EXPECT_EQ(flash->maxCount_, 1);
    EXPECT_EQ(flash->lifetime_, 9);
    EXPECT_FLOAT_EQ(flash->sizeX_, 250);
    EXPECT_FLOAT_EQ(flash->alphaStart_, 1.0f);
    EXPECT_FLOAT_EQ(flash->alphaEnd_, 0.0f);
    spray->GetEmitPosition(&at);
    EXPECT_FLOAT_EQ(at.x, (5 - 0.25f - w) * 200 + 80);
    EXPECT_FLOAT_EQ(at.y, -220);
    EXPECT_FLOAT_EQ(at.z, (h - 4) * 200);
    EXPECT_EQ(spray->maxCount_, 25);
    EXPECT_EQ(spray->lifetime_, 90);
    EXPECT_FLOAT_EQ(spray->sizeX_, 80);
    EXPECT_GT(spray->direction_.x, 0) << "towards column + 1";
    EXPECT_FLOAT_EQ(spray->direction_.z, 0);
    for (int f = 0; f < 5; ++f) BtlFontUpdateAll();
    EXPECT_EQ(BtlFontEffectOf(0), nullptr) << "the flash's record has ended";
    EXPECT_NE(BtlFontEffectOf(1), nullptr);
    BtlFontAllKill();
    EXPECT_EQ(BtlFontEffectOf(1), nullptr);
    EXPECT_EQ(BtlStageGetWorld()->count_, before);
  });
}

TEST_F(FontOnDisc, AMessageShowsItsSignAtFullAlphaThenFadesLinearlyToItsEnd) {
  Run(0, 5, [] {
    OpenStage(5);
    const int shown = BtlStageGetWorld()->count_;
    BtlFontEntry(3, 4, 4, 0, 0);  // a bomb's message: life 59, fading out below 29
    ASSERT_EQ(Live(), 1);
    BtlFont* f = First();
    EXPECT_EQ(f->state, kFontShown);
    EXPECT_EQ(f->timer, 59);
    EXPECT_EQ(BtlStageGetWorld()->count_, shown + 1) << "the sign is in the world";
    std::vector<int> states;
    std::vector<float> alphas;
    for (int frame = 1; frame <= 29; ++frame) {
      BtlFontUpdateAll();
      states.push_back(f->state);
      alphas.push_back(f->alpha);
    }
    // 59 - 2 x 16 = 27 is the first remaining life below 29: the fade starts there, from 1 by 1/27.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(states[std::size_t(i)], kFontShown) << "frame " << i + 1;
    EXPECT_EQ(states[15], kFontFadeOut);
    EXPECT_FLOAT_EQ(f->alphaStep, 1.0f / 27.0f);
    for (std::size_t i = 17; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i - 1] - alphas[i], 1.0f / 27.0f, 1e-5f);
    EXPECT_EQ(Live(), 1) << "one unit left after 29 frames";
    BtlFontUpdateAll();
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(BtlStageGetWorld()->count_, shown) << "its sign is gone";
  });
}

TEST_F(FontOnDisc, OneMessageTenAtATimeAndThirtySignsAtMost) {
  Run(0, 5, [] {
    OpenStage(5);
    BtlFontEntry(2, 2, 10, 0, 0);
    BtlFontEntry(3, 2, 10, 0, 0);
    EXPECT_EQ(Live(), 1) << "a second message 10 is dropped while one shows";
    EXPECT_EQ(BtlFontId10Shown(), 1);
    EXPECT_EQ(FramesToGo(), 35) << "life 70";
    EXPECT_EQ(BtlFontId10Shown(), 0);
    BtlFontEntry(3, 2, 10, 0, 0);
    EXPECT_EQ(Live(), 1) << "accepted once the first has gone";
    BtlFontAllKill();
    EXPECT_EQ(BtlFontId10Shown(), 0);

    for (int i = 0; i < 34; ++i) BtlFontEntry(1 + i % 10, 1 + i / 10, 5, 0, 0);
    EXPECT_EQ(Live(), 30) << "past thirty live messages no model slot is left, though the pool holds 64";
    BtlFontAllKill();
    EXPECT_EQ(Live(), 0);
  });
}

TEST_F(FontOnDisc, IdsWithoutAModelAreDropped) {
  Run(0, 5, [] {
    OpenStage(5);
    for (int id : {-1, 2, 11, 18, 30, 39, 200}) {  // 18 is a boss stage's sign only
      BtlFontEntry(2, 2, id, 0, 0);
      EXPECT_EQ(Live(), 0) << "id " << id;
    }
    BtlFontEntry(2, 2, 38, 0, 0);
    EXPECT_EQ(Live(), 1) << "the last id with a sign";
  });
}

class FontField : public BattleHarness {
 protected:
  void Open(int mode, int type) {
    Start(mode, type);
    BtlFontCreatePool();
    BtlSetEntryLock(0);
  }
  void TearDown() override {
    BtlFontDeletePool();
    BattleHarness::TearDown();
  }
  static bool Area(int col, int row) { return (FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_AREA) != 0; }
};

TEST_F(FontField, NothingStartsInTheQuietTypesOrWhileEntriesAreLocked) {
  const struct {
    int mode, type;
    bool starts;
  } cases[] = {{0, 0, false}, {0, 4, false}, {0, 15, false}, {0, 17, false}, {0, 5, true}, {0, 18, true},
               {2, 21, true}};
  for (const auto& c : cases) {
    Open(c.mode, c.type);
    BtlFontEntry(4 << 12, 4 << 12, kFontIdSpray, 1, 0);
    EXPECT_EQ(Live(), c.starts ? 1 : 0) << "type " << c.type;
    BtlFontAllKill();
    BtlSetEntryLock(1);
    BtlFontEntry(4 << 12, 4 << 12, kFontIdSpray, 1, 0);
    EXPECT_EQ(Live(), 0) << "locked, type " << c.type;
    TearDown();
  }
  Open(0, 5);
}

TEST_F(FontField, TheSprayMarksOneCellThenTwoAndClearsThemAtItsEnd) {
  Open(0, 5);
  BtlFontEntry(5 << 12 | 2048, 4 << 12, kFontIdSpray, 1, 3);  // towards column + 1
  ASSERT_EQ(Live(), 1);
  EXPECT_EQ(First()->col, 5);
  int frame = 0;
  std::vector<int> reach;  // cells marked after each frame
  while (Live() > 0 && frame < 100) {
    BtlFontUpdateAll();
    ++frame;
    reach.push_back(int(Area(6, 4)) + int(Area(7, 4)));
  }
  EXPECT_EQ(frame, 45) << "life 90";
  // 90 - 2 x 21 = 48 is the first life below 50.
  EXPECT_EQ(reach[19], 1);
  EXPECT_EQ(reach[20], 2);
  EXPECT_EQ(reach[43], 2);
  EXPECT_EQ(reach.back(), 0) << "both cleared at the end";
  EXPECT_FALSE(Area(5, 4)) << "not its own cell";
}

TEST_F(FontField, TheFlashLivesNineUnitsAndEffectsNeedOneOfTheFirstThirtySlots) {
  Open(0, 5);
  BtlFontEntry(3, 3, kFontIdFlash, 1, 0);
  ASSERT_EQ(Live(), 1);
  EXPECT_EQ(First()->state, kFontEffect);
  EXPECT_EQ(FramesToGo(), 5);
  BtlFontEntry(3, 3, 2, 1, 0);  // id 2 flashes too
  EXPECT_EQ(Live(), 1);
  EXPECT_EQ(FramesToGo(), 5);
  BtlFontEntry(3, 3, 3, 1, 0);  // no effect of its own
  EXPECT_EQ(Live(), 0);
  for (int i = 0; i < 30; ++i) BtlFontEntry(3, 3, kFontIdFlash, 1, 0);
  EXPECT_EQ(Live(), 30);
  BtlFontEntry(3, 3, kFontIdFlash, 1, 0);
  EXPECT_EQ(Live(), 30) << "the 31st element has no effect slot";
}

TEST_F(FontField, KillingEverythingTakesARunningSpraysMarksAway) {
  Open(0, 5);
  BtlFontEntry(5 << 12, 4 << 12, kFontIdSpray, 1, 0);  // towards row + 1
  for (int f = 0; f < 25; ++f) BtlFontUpdateAll();
  ASSERT_TRUE(Area(5, 5) && Area(5, 6));
  BtlFontAllKill();
  EXPECT_EQ(Live(), 0);
  EXPECT_FALSE(Area(5, 5) || Area(5, 6));
}

}  // namespace
