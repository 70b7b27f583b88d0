// The field scene over the real engine and the models the disc generator wrote into PUZZLE's
// archive: what entering, building a stage and leaving make and free, the per-frame placement of
// dice and walker, and the effect pools' model copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/puzzle_world.h"

namespace {

using vlib::graphics::v3dModel;

bool InWorld(const void* model) {
  const auto* w = dicerWorld;
  return std::find(w->slots_, w->slots_ + w->extent_, model) != w->slots_ + w->extent_;
}

bool Hidden(const v3dModel* m) { return m->hidden_ != 0; }

// The motion a model plays or blends into.
int MotionTarget(const v3dModel* m) {
  const vlibTweenBlend& b = m->Control()->blend_;
  return b.next->tag != -1 ? b.next->tag : b.current->tag;
}

// The body runs on a console over the PUZZLE world, with the scene entered or not as it likes.
void InPuzzle(const std::function<void()>& body) {
  dicer_test::OnConsole([&] {
    dicer_test::PuzzleWorldOpen();
    body();
    dicer_test::PuzzleWorldClose();
  });
}

void Enter() {
  SceneLoad();
  SceneShow();
}

// Stage 1 of the fixed set built by the rules, then in the scene.
void BuildStageOne() {
  PZbuildFixed(1);
  PuzzleSceneBuild(1);
}

int FloorCells() {
  int cells = 0;
  for (int y = 1; y <= kPuzzleSide; ++y)
    for (int x = 1; x <= kPuzzleSide; ++x) cells += (CellAt(x, y).flags & kCellTypeMask) != kCellWall;
  return cells;
}

std::vector<v3dModel*> LoadedModels() {
  std::vector<v3dModel*> models;
  for (int k = 0; k < kDieKinds; ++k) models.push_back(scene.dieKinds[k].model), models.push_back(scene.kindPreviews[k].model);
  for (const SceneSlot& s : scene.floorLevels) models.push_back(s.model);
  for (const SceneSlot* s : {&scene.chars[0], &scene.happyTop, &scene.happySide, &scene.smoke}) models.push_back(s->model);
  return models;
}

using vlib::graphics::v3dparticle;

// The light sprites in the world, in the order they entered it.
std::vector<v3dparticle*> Sprites() {
  std::vector<v3dparticle*> out;
  for (int i = 0; i < dicerWorld->extent_; ++i) {
    auto* f = static_cast<vlib::graphics::v3dFrame*>(dicerWorld->slots_[i]);
    if (f != nullptr && std::string(f->GetClassName()) == "v3dparticle") out.push_back(static_cast<v3dparticle*>(f));
  }
  return out;
}

// The UV rectangle a cell of common sheet 2 covers on its 256 x 128 picture.
std::vector<float> CellRect(int cell) {
  const kitCell& c = commonSheets[2]->cells[cell];
  return {c.left / 256, c.top / 128, (c.left + c.width) / 256, (c.top + c.height) / 128};
}

std::vector<float> TexRect(const v3dparticle* p) { return {p->texRect_, p->texRect_ + 4}; }

// One scene step of the effects, then the world's update of the sprites (emission and colour).
void EffectsFrame() {
  SceneFieldStep(0x100, scene.dieModelCount, 0);
  for (v3dparticle* p : Sprites()) p->FrameUpdate();
}

}  // namespace

TEST(Scene, EveryModelPuzzleLoadsIsInItsArchive) {
  InPuzzle([] {
    std::vector<const char*> names(kDieKindFiles, kDieKindFiles + kDieKinds);
    names.insert(names.end(), kFloorLevelFiles, kFloorLevelFiles + kFloorLevels);
    for (const char* const* m = kPuzzleMotions; *m != nullptr; ++m) names.push_back(*m);
    for (const char* n : {kPuzzleCharFile, kHappyTopFile, kHappySideFile, kHappyTopMotions[0], kHappySideMotions[0],
                          kSmokeFile})
      names.push_back(n);
    for (const char* name : names) EXPECT_NE(vlibDataFind(name, modeArchive), 0u) << name;
  });
}

TEST(Scene, PuzzleEntersItsModelsIntoTheWorldHiddenButTheWalker) {
  InPuzzle([] {
    Enter();
    for (v3dModel* m : LoadedModels()) {
      ASSERT_NE(m, nullptr);
      EXPECT_TRUE(InWorld(m));
      EXPECT_NE(m->Data(), nullptr);
      EXPECT_EQ(Hidden(m), m != scene.chars[0].model);
    }
    EXPECT_EQ(scene.chars[0].model->Control()->GetMotionCount(), 6);
    EXPECT_EQ(scene.chars[0].model->Control()->GetCurrent(), 0) << "motion 0 starts looped";
    EXPECT_EQ(scene.floorTileCount, 0);
    EXPECT_EQ(scene.dieModelCount, 0);
    SceneRelease();
  });
}

TEST(Scene, StageBuildMakesATilePerFloorCellAndADiePerRecordSharingTheirModels) {
  InPuzzle([] {
    Enter();
    BuildStageOne();
    ASSERT_GT(fieldContext.diceRecords, 0);
    EXPECT_EQ(scene.floorTileCount, FloorCells());
    EXPECT_EQ(scene.dieModelCount, fieldContext.diceRecords);
    for (int i = 0; i < scene.floorTileCount; ++i) {
      ASSERT_NE(scene.floorTiles[i].model, nullptr);
      EXPECT_EQ(scene.floorTiles[i].model->Data(), scene.floorLevels[0].model->Data()) << "stage 1: level group 0";
      EXPECT_TRUE(InWorld(scene.floorTiles[i].model));
    }
    EXPECT_EQ(scene.floorTiles[scene.floorTileCount].model, nullptr);
    for (int i = 0; i < scene.dieModelCount; ++i) {
      ASSERT_NE(scene.dice[i].model, nullptr);
      EXPECT_EQ(scene.dice[i].model->Data(), scene.dieKinds[diceRecords[i].kind].model->Data());
      EXPECT_FLOAT_EQ(scene.dice[i].scale, 0.98f);
    }
    // A rebuild frees the old copies: the counts are those of the new stage, not added on.
    const int framed = dicerWorld->count_ - scene.dieModelCount - scene.floorTileCount;
    PZbuildFixed(11);
    PuzzleSceneBuild(11);
    EXPECT_EQ(scene.dieModelCount, fieldContext.diceRecords);
    EXPECT_EQ(scene.floorTileCount, FloorCells());
    EXPECT_EQ(scene.floorTiles[0].model->Data(), scene.floorLevels[1].model->Data()) << "stage 11: level group 1";
    EXPECT_EQ(dicerWorld->count_, framed + scene.dieModelCount + scene.floorTileCount);
    SceneRelease();
  });
}

TEST(Scene, ReleaseLeavesTheWorldOverTwoFramesAndASecondEntryCountsFromZero) {
  InPuzzle([] {
    for (int entry = 0; entry < 2; ++entry) {
      SCOPED_TRACE(entry);
      const int empty = dicerWorld->count_;
      Enter();
      BuildStageOne();
      // Live effects when the mode is left: their copies go with the scene.
      ASSERT_TRUE(SmokeEffectStart(0));
      ASSERT_TRUE(HappyOneEffectStart(diceRecords[0].position));
      const int dice = scene.dieModelCount, tiles = scene.floorTileCount;
      EXPECT_EQ(dice, fieldContext.diceRecords);
      EXPECT_EQ(tiles, FloorCells());
      const int worldBefore = dicerWorld->count_;
      const int frames = frameCounter;
      SceneRelease();
      EXPECT_EQ(frameCounter - frames, 2) << "two drawn frames between leaving the world and the release";
      EXPECT_EQ(dicerWorld->count_, worldBefore - 24 - dice - tiles - 3);
      EXPECT_EQ(dicerWorld->count_, empty);
      EXPECT_EQ(smokeEffects.count, 0);
      EXPECT_EQ(happyEffects.count, 0);
      EXPECT_EQ(scene.dieModelCount, 0);
      EXPECT_EQ(scene.floorTileCount, 0);
      for (v3dModel* m : LoadedModels()) EXPECT_EQ(m, nullptr);
    }
  });
}

TEST(Scene, DiePlacementFollowsItsRecord) {
  InPuzzle([] {
    Enter();
    BuildStageOne();
    DiceLookUpdate(scene.dieModelCount);
    DiceModelsUpdate(scene.dieModelCount);
    v3dModel* die = scene.dice[0].model;
    EXPECT_FALSE(Hidden(die));
    EXPECT_FLOAT_EQ(die->state_->matrix.m[12], diceRecords[0].position[0]);
    EXPECT_FLOAT_EQ(die->state_->matrix.m[13], diceRecords[0].position[1]);
    EXPECT_NEAR(std::fabs(die->state_->matrix.m[0]) + std::fabs(die->state_->matrix.m[1]) +
                    std::fabs(die->state_->matrix.m[2]), 0.98f, 1e-4f)
        << "quarter turns keep one axis, scaled";
    EXPECT_EQ(die->GetLight(), SceneLightOfColour(5)) << "a standing die takes the neutral light";

    // An unchanged record writes nothing: a matrix set behind the scene's back stays.
    vlibMatrix marker{};
    marker.m[12] = 12345.0f;
    die->SetMatrix(marker);
    DieModelUpdate(0);
    EXPECT_FLOAT_EQ(die->state_->matrix.m[12], 12345.0f);
    diceRecords[0].position[0] += 10.0f;
    DieModelUpdate(0);
    EXPECT_FLOAT_EQ(die->state_->matrix.m[12], diceRecords[0].position[0]);

    diceRecords[0].display = 0.0f;
    DieModelUpdate(0);
    EXPECT_TRUE(Hidden(die)) << "alpha 0 hides a die on the field";
    diceRecords[0].display = 0.5f;
    DieModelUpdate(0);
    EXPECT_FALSE(Hidden(die));
    diceRecords[0].cellX = 0;
    DieModelUpdate(0);
    EXPECT_TRUE(Hidden(die)) << "a record off the field hides its die";
    SceneRelease();
  });
}

TEST(Scene, SinkingDiceTakeTheirOwnersColourAndDim) {
  InPuzzle([] {
    Enter();
    BuildStageOne();
    struct Case {
      std::uint32_t state;
      int owner, colour;
      float display;
    } const cases[] = {{kDieStanding, 0, 5, 1.0f},  {kDieSinkEarly, 0, 0, 1.0f}, {kDieSinkLate, 3, 3, 0.390625f},
                       {kDieHappy, 1, 1, 0.390625f},      {kDieRiseEarly, 2, 5, 0.390625f}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.state);
      diceRecords[0].state = c.state;
      diceRecords[0].linkOwner = std::int16_t(c.owner);
      DiceLookUpdate(1);
      EXPECT_EQ(diceRecords[0].colour, c.colour);
      EXPECT_FLOAT_EQ(diceRecords[0].display, c.display);
    }
    SceneRelease();
  });
}

TEST(Scene, WalkerModelTakesItsRecordsPoseAndMotion) {
  InPuzzle([] {
    Enter();
    BuildStageOne();
    WalkerRecord& w = walkers[0];
    w.state = kWalkerNormal;
    w.position[0] = 2500, w.position[1] = -1000, w.position[2] = 3500;
    w.facing = 1.5707964f;
    w.animation = 1;
    w.shownAnimation = 0;
    WalkerModelsStep(1);
    v3dModel* m = scene.chars[0].model;
    EXPECT_FALSE(Hidden(m));
    EXPECT_FLOAT_EQ(m->state_->matrix.m[12], 2500.0f);
    EXPECT_FLOAT_EQ(m->state_->matrix.m[13], -1000.0f);
    EXPECT_EQ(MotionTarget(m), 1) << "the walk blends in";
    EXPECT_EQ(w.shownAnimation, 1);

    // The press holds its first frame until it has been pressed a while. PUZZLE's list has no
    // press, so the versus modes' slot 6 is filled here.
    ASSERT_GE(m->LoadMotion("a_3_push.qmm", 6), 0);
    w.animation = 6;
    w.pushCount = 0;
    WalkerModelsStep(1);
    EXPECT_EQ(m->Control()->GetCurrent(), 6);
    EXPECT_FLOAT_EQ(m->Control()->blend_.current->end, 0.0f) << "held on its first frame";
    EXPECT_EQ(w.shownAnimation, 6);
    w.animation = 6;
    w.shownAnimation = 0;
    w.pushCount = 16;
    WalkerModelsStep(1);
    EXPECT_GT(m->Control()->blend_.current->end, 0.0f) << "looped over its length once pressed a while";
    EXPECT_EQ(m->Control()->blend_.current->loop, 1);

    w.state = kWalkerOut;
    WalkerModelsStep(1);
    EXPECT_TRUE(Hidden(m));
    SceneRelease();
  });
}

TEST(Scene, EffectSlotsGetModelCopiesThatLeaveWithTheRelease) {
  InPuzzle([] {
    Enter();
    BuildStageOne();
    SmokeEffectReset();
    HappyOneEffectReset();
    const int before = dicerWorld->count_;
    ASSERT_TRUE(SmokeEffectStart(0));
    ASSERT_TRUE(HappyOneEffectStart(diceRecords[0].position));
    EXPECT_EQ(dicerWorld->count_, before + 3) << "one smoke copy, the Happy One's two parts";
    SceneFieldStep(0x11F, scene.dieModelCount, 1);
    SmokeEffectReleaseAll();
    HappyOneEffectReleaseAll();
    EXPECT_EQ(dicerWorld->count_, before + 3) << "the first step only hides";
    SmokeEffectReleaseAll();
    HappyOneEffectReleaseAll();
    EXPECT_EQ(dicerWorld->count_, before);
    SceneRelease();
  });
}

TEST(Scene, TheSceneMaskHidesWhatItLeavesOut) {
  InPuzzle([] {
    Enter();
    BuildStageOne();
    walkers[0].state = kWalkerNormal;
    SceneFieldStep(0x11F, scene.dieModelCount, 1);
    EXPECT_FALSE(Hidden(scene.floorTiles[0].model));
    EXPECT_FALSE(Hidden(scene.dice[0].model));
    EXPECT_FALSE(Hidden(scene.chars[0].model));
    SceneFieldStep(0, scene.dieModelCount, 1);
    EXPECT_TRUE(Hidden(scene.floorTiles[0].model));
    EXPECT_TRUE(Hidden(scene.dice[0].model));
    EXPECT_TRUE(Hidden(scene.chars[0].model));
    for (const SceneSlot& s : scene.kindPreviews) EXPECT_TRUE(Hidden(s.model));
    SceneRelease();
  });
}


// A pillar is two sprites (Lightning, Flare) and a spark one, each showing its frame's cell of
// common sheet 2 at the pool's size, place and colour, hidden while the pool draws it at alpha 0
// and out of the world once the slot is freed.
TEST(Scene, LightPillarsAndSparksAreSpritesOfTheirSheetCells) {
  InPuzzle([] {
    CommonSheetsLoad();
    ASSERT_NE(commonSheets[2], nullptr);
    Enter();
    BuildStageOne();
    CellEffectReset();
    const int before = dicerWorld->count_;
    const float at[4] = {1500.0f, -500.0f, 2500.0f, 1.0f}, blue[4] = {0.3515625f, 0.3125f, 0.9765625f, 1.0f};
    ASSERT_TRUE(CellPillarStart(at, 40, blue));
    ASSERT_TRUE(CellSparkStart(at, 12));
    ASSERT_EQ(dicerWorld->count_, before + 3);
    const std::vector<v3dparticle*> sprites = Sprites();
    ASSERT_EQ(sprites.size(), 3u);
    v3dparticle *lightning = sprites[0], *flare = sprites[1], *spark = sprites[2];
    for (v3dparticle* p : sprites) EXPECT_TRUE(p->hidden_) << "hidden until the pool gives a look";
    // An update inside a running pass reaches hidden frames too: the particles are emitted
    // before the sprites have a look, which must still reach them.
    for (v3dparticle* p : sprites) p->FrameUpdate();

    EffectsFrame();  // counter 41, g = 39, delay 17
    const PillarSlot& pillar = cellEffects.pillars[0];
    EXPECT_FALSE(lightning->hidden_);
    EXPECT_FALSE(flare->hidden_);
    EXPECT_TRUE(spark->hidden_) << "a spark waits out its delay";
    EXPECT_EQ(lightning->animTextures_[0], commonSheets[2]->textures[0]) << "the cells lie on the first picture";
    EXPECT_EQ(TexRect(lightning), CellRect(pillar.lightning.cell));
    EXPECT_EQ(TexRect(flare), CellRect(pillar.flare.cell));
    EXPECT_NE(pillar.lightning.cell, pillar.flare.cell);
    EXPECT_FLOAT_EQ(lightning->sizeX_, pillar.lightning.width);
    EXPECT_FLOAT_EQ(lightning->sizeY_, pillar.lightning.height);
    EXPECT_FLOAT_EQ(flare->sizeY_, pillar.flare.height);
    ASSERT_NE(lightning->live_, nullptr);
    const qmxVector& c = lightning->live_->colour;
    EXPECT_FLOAT_EQ(c.x, blue[0]);
    EXPECT_FLOAT_EQ(c.z, blue[2]);
    EXPECT_FLOAT_EQ(c.h, pillar.lightning.colour[3]);
    EXPECT_FLOAT_EQ(lightning->live_->position.x, at[0]);
    EXPECT_FLOAT_EQ(lightning->live_->position.y, 0.0f) << "a pillar stands on the floor";
    EXPECT_FLOAT_EQ(lightning->live_->position.z, at[2]);

    // Later frames: the Flare runs through its cells and the sprite follows; the spark shows from
    // its twelfth step with its own cell and the pool's alpha.
    const int firstFlare = pillar.flare.cell;
    for (int f = 2; f <= 12; ++f) EffectsFrame();
    EXPECT_NE(pillar.flare.cell, firstFlare);
    EXPECT_EQ(TexRect(flare), CellRect(pillar.flare.cell));
    const SparkSlot& s = cellEffects.sparks[0];
    ASSERT_TRUE(s.drawn);
    EXPECT_FALSE(spark->hidden_);
    EXPECT_EQ(TexRect(spark), CellRect(s.spark.cell));
    EXPECT_FLOAT_EQ(spark->sizeX_, 1480.0f);
    ASSERT_NE(spark->live_, nullptr);
    EXPECT_FLOAT_EQ(spark->live_->colour.h, 0.78125f);
    EXPECT_FLOAT_EQ(spark->live_->colour.z, 0.9765625f);
    EXPECT_FLOAT_EQ(spark->live_->position.y, at[1] - 930.0f);

    // The release: the first step hides all three, the second takes them out of the world.
    CellEffectReleaseAll();
    EffectModelsPlace();
    for (v3dparticle* p : sprites) EXPECT_TRUE(p->hidden_);
    EXPECT_EQ(dicerWorld->count_, before + 3);
    CellEffectReleaseAll();
    EXPECT_EQ(dicerWorld->count_, before);
    EXPECT_TRUE(Sprites().empty());
    SceneRelease();
    CommonSheetsFree();
  });
}

// Sprites still live when the mode is left go with the scene.
TEST(Scene, LightSpritesLeaveWithTheScene) {
  InPuzzle([] {
    Enter();
    BuildStageOne();
    CellEffectReset();
    const float at[4] = {500.0f, -500.0f, 500.0f, 1.0f}, colour[4] = {1, 1, 1, 1};
    ASSERT_TRUE(CellPillarStart(at, 60, colour));
    ASSERT_TRUE(CellSparkStart(at, 0));
    EffectsFrame();
    SceneRelease();
    EXPECT_TRUE(Sprites().empty());
    EXPECT_EQ(cellEffects.pillarCount + cellEffects.sparkCount, 0);
  });
}

// BATTLE, WARS and the manual load character 2 in each colour into slots 0..4 with their own
// motion lists, every name in the mode's archive, and enter them all into the world.
TEST(Scene, VersusAndManualLoadAWalkerOfEachColour) {
  struct Case {
    const char* archive;
    int mode;
    const char* const* motions;
  } const cases[] = {{"battlepsp.arc", kModeBattle, kVersusMotions},
                     {"warspsp.arc", kModeWars, kVersusMotions},
                     {"manualpsp.arc", kModeManual, kManualMotions}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    dicer_test::OnConsole([&] {
      dicer_test::FieldWorldOpen(c.archive, c.mode);
      std::vector<const char*> names(kColourCharFiles, kColourCharFiles + kColourChars);
      int slots = 0;
      for (const char* const* m = c.motions; *m != nullptr; ++m, ++slots)
        if ((*m)[0] != '\0') names.push_back(*m);
      for (const char* name : names) EXPECT_NE(vlibDataFind(name, modeArchive), 0u) << name;
      Enter();
      for (int i = 0; i < kColourChars; ++i) {
        SCOPED_TRACE(i);
        v3dModel* m = scene.chars[i].model;
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(InWorld(m));
        for (int j = 0; j < i; ++j) EXPECT_NE(m->Data(), scene.chars[j].model->Data()) << "a model of its own";
        EXPECT_EQ(m->Control()->GetMotionCount(), slots) << "the list's slots, the empty ones counted";
      }
      EXPECT_EQ(scene.chars[kColourChars].model, nullptr);
      SceneRelease();
      dicer_test::PuzzleWorldClose();
    });
  }
}

// TRIAL, BATTLE and WARS load the 15 paper pieces, hidden; a burst of up to 15 copies nothing, one
// of 100 makes 85 copies sharing the models' data in turn, a later one keeps them; each frame a
// piece of the burst shows at its record's alpha and pose, and the burst's reset hides them all.
// PUZZLE has
// none.
TEST(Scene, BurstPiecesAreCopiesOfTheFifteenPaperModels) {
  dicer_test::OnConsole([] {
    dicer_test::FieldWorldOpen("warspsp.arc", kModeWars);
    for (const char* name : kPieceFiles) EXPECT_NE(vlibDataFind(name, modeArchive), 0u) << name;
    Enter();
    ASSERT_EQ(scene.pieceCount, 15);
    for (int i = 0; i < 15; ++i) {
      ASSERT_NE(scene.pieces[i].model, nullptr);
      EXPECT_TRUE(InWorld(scene.pieces[i].model));
      EXPECT_TRUE(Hidden(scene.pieces[i].model));
    }
    PieceModelsPrepare(15);
    EXPECT_EQ(scene.pieceCount, 15);
    EXPECT_EQ(scene.pieces[15].model, nullptr);
    PieceModelsPrepare(100);
    ASSERT_EQ(scene.pieceCount, 100);
    for (int i = 15; i < 100; ++i) {
      ASSERT_NE(scene.pieces[i].model, nullptr);
      EXPECT_EQ(scene.pieces[i].model->Data(), scene.pieces[i % 15].model->Data()) << i;
      EXPECT_TRUE(InWorld(scene.pieces[i].model));
    }
    v3dModel* copy = scene.pieces[40].model;
    const float area[4] = {1000, 1000, 8000, 8000};
    PieceBurstStart(area, 50, -6000.0f, 0.0f);
    EXPECT_EQ(scene.pieces[40].model, copy) << "the copies are kept";
    SceneFieldStep(0, 0, 0);
    for (int i : {0, 49}) {
      EXPECT_FALSE(Hidden(scene.pieces[i].model)) << i;
      EXPECT_FLOAT_EQ(scene.pieces[i].model->state_->matrix.m[13], pieces[i].position[1]) << i;
    }
    EXPECT_TRUE(Hidden(scene.pieces[50].model)) << "a copy beyond this burst's 50";
    PieceBurstReset();
    SceneFieldStep(0, 0, 0);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(Hidden(scene.pieces[i].model)) << i;
    SceneRelease();
    EXPECT_EQ(scene.pieceCount, 0);
    EXPECT_EQ(scene.pieces[0].model, nullptr);
    dicer_test::PuzzleWorldClose();
  });
  InPuzzle([] {
    Enter();
    EXPECT_EQ(scene.pieceCount, 0);
    PieceModelsPrepare(100);
    EXPECT_EQ(scene.pieces[0].model, nullptr) << "nothing to copy in PUZZLE";
    SceneRelease();
  });
}

namespace {

// The texture replacements the scene asks of models, in order.
struct TextureSet {
  const void* model;
  std::string name;
  std::int32_t index;
};
std::vector<TextureSet> textureSets;

}  // namespace

extern "C" void __real__ZN4vlib8graphics8v3dModel18SetMaterialTextureEPKcij(void* self, const char* name, std::int32_t index,
                                                                            std::uint32_t parameters);
extern "C" void __wrap__ZN4vlib8graphics8v3dModel18SetMaterialTextureEPKcij(void* self, const char* name, std::int32_t index,
                                                                            std::uint32_t parameters) {
  textureSets.push_back({self, name, index});
  __real__ZN4vlib8graphics8v3dModel18SetMaterialTextureEPKcij(self, name, index, parameters);
}

// A smoke puff shows each of the 16 smoke pictures of the mode's second sheet in turn (PUZZLE's
// from its second picture on), two steps each, through its texture "smoke_008".
TEST(Scene, SmokeTakesTheModesSmokePicturesFrameByFrame) {
  InPuzzle([] {
    modeRecord = &modeRecords[kModePuzzle];
    ModeSheetsLoad();
    ASSERT_NE(modeRecord->sheetB, nullptr);
    Enter();
    BuildStageOne();
    ASSERT_TRUE(SmokeEffectStart(0));
    std::vector<int> frames;
    for (int step = 0; step < 34 && smokeEffects.count > 0; ++step) {
      textureSets.clear();
      SceneFieldStep(0x100, scene.dieModelCount, 0);
      if (smokeEffects.count == 0) break;
      ASSERT_EQ(textureSets.size(), 1u) << step;
      EXPECT_EQ(textureSets[0].name, "smoke_008");
      const int frame = smokeEffects.slots[0].frame;
      EXPECT_EQ(textureSets[0].index, modeRecord->sheetB->textures[1 + frame]) << step;
      if (frames.empty() || frames.back() != frame) frames.push_back(frame);
    }
    EXPECT_EQ(frames.size(), 16u) << "every picture once, in order";
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    SceneRelease();
    ModeSheetsFree();
    modeRecord = nullptr;
  });
}

// TRIAL enters with its players' walkers (character 2 in colours 0 and 1: slots 10 and 11) and
// loads others on demand from their own archive parts: character 3 in colour 4 is slot 19,
// "a_4_huang.qmr" with character 2's motion list, character 0 its own; a slot loads once, a pair
// outside the table loads nothing.
TEST(Scene, TrialLoadsItsWalkersFromTheirArchiveParts) {
  dicer_test::OnConsole([] {
    dicer_test::FieldWorldOpen("trial0psp.arc", kModeTrial);
    trialArchiveSplit = 1;
    EXPECT_EQ(vlibDataFind("a_4_huang.qmr", modeArchive), 0u) << "the walkers live in the parts";
    Enter();
    for (int slot = 0; slot < kCharSlots; ++slot)
      EXPECT_EQ(scene.chars[slot].model != nullptr, slot == 10 || slot == 11) << slot;
    CharModelLoad(3, 4);
    ASSERT_NE(scene.chars[19].model, nullptr);
    EXPECT_TRUE(InWorld(scene.chars[19].model));
    EXPECT_EQ(scene.chars[19].model->Control()->GetMotionCount(), 13);
    v3dModel* loaded = scene.chars[19].model;
    CharModelLoad(3, 4);
    EXPECT_EQ(scene.chars[19].model, loaded);
    CharModelLoad(0, 2);
    ASSERT_NE(scene.chars[2].model, nullptr);
    EXPECT_NE(vlibDataFind("a_1_win3.qmm", 0), 0u) << "character 0's own motions came with its part";
    for (auto [character, colour] : {std::pair{-1, 0}, {6, 0}, {0, 5}, {2, -1}}) CharModelLoad(character, colour);
    int models = 0;
    for (const SceneSlot& s : scene.chars) models += s.model != nullptr;
    EXPECT_EQ(models, 4);
    SceneRelease();
    for (const SceneSlot& s : scene.chars) EXPECT_EQ(s.model, nullptr);
    dicer_test::PuzzleWorldClose();
  });
}

// TRIAL, BATTLE and WARS stand on their own checkered map at the centre of their field, shown with
// the floor bit and hidden without it, and build no floor tiles; the manual shows its 7 x 7, 8 x 8
// or 10 x 10 map by its page, PUZZLE's tiles on the PUZZLE page and nothing on the TIPS pages.
TEST(Scene, FieldMapsUnderTheModesAndTheManualsPages) {
  struct Case {
    const char* archive;
    int mode;
    float centre;
  } const cases[] = {{"trial0psp.arc", kModeTrial, 4500}, {"battlepsp.arc", kModeBattle, 5000}, {"warspsp.arc", kModeWars, 6000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    dicer_test::OnConsole([&] {
      dicer_test::FieldWorldOpen(c.archive, c.mode);
      Enter();
      v3dModel* map = scene.fieldMap.model;
      ASSERT_NE(map, nullptr);
      EXPECT_TRUE(InWorld(map));
      EXPECT_FLOAT_EQ(map->state_->matrix.m[12], c.centre);
      EXPECT_FLOAT_EQ(map->state_->matrix.m[13], -500.0f);
      EXPECT_FLOAT_EQ(map->state_->matrix.m[14], c.centre);
      FieldSceneBuild(0);
      EXPECT_EQ(scene.floorTileCount, 0);
      SceneFieldStep(0x8, 0, 0);
      EXPECT_FALSE(Hidden(map));
      SceneFieldStep(0, 0, 0);
      EXPECT_TRUE(Hidden(map));
      SceneRelease();
      EXPECT_EQ(scene.fieldMap.model, nullptr);
      dicer_test::PuzzleWorldClose();
    });
  }
  dicer_test::OnConsole([] {
    dicer_test::FieldWorldOpen("manualpsp.arc", kModeManual);
    Enter();
    fieldContext.width = fieldContext.height = 7;
    PuzzleSceneBuild(1);
    struct Page {
      int kind, walkers, map;  // map -1: none; 3: the floor tiles
    } const pages[] = {{0, 1, 0}, {5, 1, 0}, {6, 2, 1}, {7, 5, 2}, {8, 1, 3}, {9, 0, -1}, {9, 1, 0}, {10, 1, 0}, {11, 0, -1}, {13, 0, -1}};
    for (const Page& p : pages) {
      SCOPED_TRACE(p.kind);
      manualDemoKind = p.kind;
      fieldContext.walkers = p.walkers;
      SceneFieldStep(0x8, 0, 0);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(Hidden(scene.manualMaps[i].model), i != p.map) << i;
      ASSERT_GT(scene.floorTileCount, 0);
      EXPECT_EQ(Hidden(scene.floorTiles[0].model), p.map != 3);
    }
    SceneFieldStep(0, 0, 0);
    for (const SceneSlot& s : scene.manualMaps) EXPECT_TRUE(Hidden(s.model));
    manualDemoKind = 0;
    SceneRelease();
    dicer_test::PuzzleWorldClose();
  });
}
